/*
 * Turns a WellShape into counts per droplet class, and then into a shuffled list of drawn greys.
 * The count methods share out a well's droplets in a fixed order: positives, then rain, then rain
 * up to the levels, then sparse droplets. Each takes at most what the ones before left, and the
 * negatives take the remainder after debris, saturated and low droplets. drawWell draws every
 * class from one Random seeded by the caller, so a seed and shape always give the same well. It
 * marks each droplet as truly positive or countable either way, and truePositives and eitherWay
 * count those marks.
 */
#include "wellshape.h"

#include <algorithm>
#include <cmath>

namespace LumaraSynth {

namespace {

// A negative share counts as zero, and the result is rounded to nearest: 0.05 of 1800 gives 90.
int shareOf(double share, int droplets)
{
    return int(std::lround(std::max(0.0, share) * droplets));
}

int levelsOf(const WellShape &shape, int droplets)
{
    int sum = 0;
    for (const WellShape::Level &level : shape.levels)
        sum += level.countOf(droplets);
    return sum;
}

double cvOf(const WellShape &shape, const WellShape::Level &level)
{
    // A level with no CV of its own (0 or less) takes the shape's positiveCv.
    return level.cv > 0.0 ? level.cv : shape.positiveCv;
}

const WellShape::Level *lowestLevel(const WellShape &shape)
{
    const WellShape::Level *lowest = nullptr;
    for (const WellShape::Level &level : shape.levels)
        if (level.share > 0.0 && (!lowest || level.multiple < lowest->multiple))
            lowest = &level;
    return lowest;
}

double highestLevel(const WellShape &shape)
{
    // Starting at 0, a shape without levels gives 0.
    double top = 0.0;
    for (const WellShape::Level &level : shape.levels)
        top = std::max(top, level.multiple);
    return top;
}

// Where the rain up to the levels starts; it ends at the lowest level's centre.
double levelRainStart(const WellShape &shape)
{
    return shape.negativeMean + shape.levelRainFrom * shape.negativeSd;
}

} // namespace

int WellShape::Level::countOf(int droplets) const
{
    return shareOf(share, droplets);
}

int WellShape::positivesOf(int droplets) const
{
    // With levels, the plateau's positiveFraction adds to the levels' counts, and without a
    // plateau positiveFraction is ignored. Without levels, a positiveCount of 0 or more wins over
    // positiveFraction.
    if (!levels.empty())
        return std::min(droplets, levelsOf(*this, droplets) + (hasPlateau() ? shareOf(positiveFraction, droplets) : 0));
    if (positiveCount >= 0)
        return std::min(positiveCount, droplets);
    return std::min(droplets, int(std::lround(std::max(0.0, positiveFraction) * droplets)));
}

int WellShape::rainOf(int droplets) const
{
    return std::min(droplets - positivesOf(droplets), int(std::lround(std::max(0.0, rain) * droplets)));
}

int WellShape::levelRainOf(int droplets) const
{
    const Level *lowest = lowestLevel(*this);
    if (!lowest || !(levelRain > 0.0))
        return 0;
    // The rain's density is levelRain times the lowest level's peak Gaussian density, held over
    // the width. For example, a level at 1.3x of 1000 with CV 3 % and 150 droplets gives sd 39 and
    // a peak of about 1.53 per grey. A start of 1090 (negativeSd 30) gives a width of 210, and
    // levelRain 0.3 gives about 97 droplets.
    const double centre = lowest->multiple * negativeMean;
    const double sd = cvOf(*this, *lowest) * centre;
    const double peak = lowest->countOf(droplets) / (sd * std::sqrt(2.0 * M_PI));
    const double width = std::max(0.0, centre - levelRainStart(*this));
    const int left = droplets - positivesOf(droplets) - rainOf(droplets);
    return std::clamp(int(std::lround(levelRain * peak * width)), 0, left);
}

int WellShape::sparseOf(int droplets) const
{
    if (levels.empty() || !(sparse > 0.0))
        return 0;
    // Sparse droplets are a share of the level droplets only, not of the plateau's.
    const int left = droplets - positivesOf(droplets) - rainOf(droplets) - levelRainOf(droplets);
    return std::clamp(int(std::lround(sparse * levelsOf(*this, droplets))), 0, left);
}

int WellShape::negativesOf(int droplets) const
{
    // Negative counts of special droplets count as zero. The result stops at 0, so a shape asking
    // for more than the well holds draws no negatives.
    const int special = std::max(0, debris) + std::max(0, saturated) + std::max(0, low);
    return std::max(0, droplets - positivesOf(droplets) - rainOf(droplets) - levelRainOf(droplets) - sparseOf(droplets) -
                           special);
}

namespace {

// How far below the negatives' centre a droplet of their lower tail lies, for u uniform in
// [0, 1): a tail's density falls evenly to nothing at the depth, a shelf's stays level to it.
double lowerReach(const WellShape &shape, double u)
{
    const double reach = (1.0 - shape.lowerDepth) * shape.negativeMean;
    // Mapping u through 1 - sqrt(1 - u) gives a density falling in a straight line to the depth.
    // With depth 0.3 and mean 1000, a droplet reaches at most 700 below the centre.
    return shape.lowerShelf ? reach * u : reach * (1.0 - std::sqrt(1.0 - u));
}

// A plateau droplet's level as a multiple of the negatives' centre: evenly over the plateau, or
// (half of them, where it has humps) in one of its humps, a quarter of a hump's share of the
// plateau wide, never outside the plateau.
double plateauMultiple(const WellShape &shape, Random &random)
{
    const double from = shape.plateauFrom;
    const double to = shape.plateauTo;
    // Even with humps, half of the droplets fall evenly. With 1.7 to 4.5 and two humps, the width
    // is 1.4, the centres are 2.4 and 3.8, and the spread is 0.35; draws outside the plateau are
    // redrawn.
    if (shape.plateauHumps <= 0 || random.uniform() < 0.5)
        return random.uniform(from, to);
    const double width = (to - from) / shape.plateauHumps;
    const double centre = from + (random.below(shape.plateauHumps) + 0.5) * width;
    for (;;) {
        const double m = centre + width / 4.0 * random.normal();
        if (m >= from && m <= to)
            return m;
    }
}

} // namespace

unsigned int storedGrey(double grey)
{
    // NaN and greys of 0 or below store as 0, and greys above 65535 store as 65535.
    if (!(grey > 0.0))
        return 0;
    return unsigned(std::lround(std::min(grey, 65535.0)));
}

std::vector<ShapedDroplet> drawWell(const WellShape &shape, int droplets, std::uint64_t seed)
{
    Random random(seed);
    const int positives = shape.positivesOf(droplets);
    const int rain = shape.rainOf(droplets);
    const int negatives = shape.negativesOf(droplets);

    std::vector<ShapedDroplet> well;
    well.reserve(size_t(droplets));
    // The grey before compensation defaults to the grey itself; only low droplets pass another.
    auto add = [&well](double grey, DrawnAs as, bool positive, double before = -1.0) {
        well.push_back({grey, as, positive, before < 0.0 ? grey : before, false});
    };
    for (int i = 0; i < negatives; ++i) {
        double g;
        // Each check draws its own uniform, so the flat tail is tried first and the lower tail
        // only on the rest.
        if (shape.flatTail > 0.0 && random.uniform() < shape.flatTail)
            g = shape.negativeMean + random.uniform() * shape.flatTailWidth * shape.negativeSd;
        else if (shape.lowerTail > 0.0 && random.uniform() < shape.lowerTail)
            g = shape.negativeMean - lowerReach(shape, random.uniform()) + shape.negativeSd * random.normal();
        else if (shape.logNormal > 0.0)
            g = shape.negativeMean * std::exp(shape.logNormal * random.normal());
        else
            g = shape.negativeMean + shape.negativeSd * random.normal();
        add(g, DrawnAs::Negative, false);
    }
    int left = positives;
    // Levels take positives in order, and left keeps what remains for the plateau.
    for (const WellShape::Level &level : shape.levels) {
        const double centre = level.multiple * shape.negativeMean;
        for (int i = std::min(left, level.countOf(droplets)); i > 0; --i, --left)
            add(centre * (1.0 + cvOf(shape, level) * random.normal()), DrawnAs::Positive, true);
    }
    if (shape.hasPlateau()) {
        for (; left > 0; --left)
            add(shape.negativeMean * plateauMultiple(shape, random), DrawnAs::Positive, true);
    } else if (shape.levels.empty()) {
        const double positiveSd = shape.positiveCv * shape.positiveMean;
        for (int i = 0; i < positives; ++i)
            add(shape.positiveMean + positiveSd * random.normal(), DrawnAs::Positive, true);
    }
    for (int i = 0; i < rain; ++i) {
        // A rain droplet is truly positive only at or above rainMidpoint.
        const double g = random.uniform(shape.negativeMean, shape.positiveMean);
        add(g, DrawnAs::Rain, g >= shape.rainMidpoint());
    }
    for (int i = 0; i < shape.debris; ++i)
        add(shape.debrisGrey * (1.0 + 0.02 * random.normal()), DrawnAs::Debris, true);
    for (int i = 0; i < shape.saturated; ++i)
        add(65535.0, DrawnAs::Saturated, true);
    // Pushed part of the way, a negative keeps its spread; pushed past 0, it stops there.
    for (int i = 0; i < shape.low; ++i) {
        const double deviation = shape.lowGrey > 0.0 ? shape.negativeSd * random.normal() : 0.0;
        // Before the compensation, the droplet lay among the negatives at the same deviation. With
        // lowGrey 0 it reads exactly 0.
        add(std::max(0.0, shape.lowGrey + deviation), DrawnAs::Low, false, shape.negativeMean + deviation);
    }
    // These droplets are marked as countable either way and never as true positives, so the
    // Between goal widens by their number.
    if (const WellShape::Level *lowest = lowestLevel(shape)) {
        const double from = levelRainStart(shape);
        auto either = [&well](double grey) { well.push_back({grey, DrawnAs::Rain, false, grey, true}); };
        for (int i = shape.levelRainOf(droplets); i > 0; --i)
            either(random.uniform(from, lowest->multiple * shape.negativeMean));
        for (int i = shape.sparseOf(droplets); i > 0; --i)
            either(shape.negativeMean * random.uniform(shape.sparseFrom, highestLevel(shape)));
    }

    // Shuffled, so that no class sits in front of the others.
    for (int i = int(well.size()) - 1; i > 0; --i)
        std::swap(well[size_t(i)], well[size_t(random.below(i + 1))]);
    return well;
}

int truePositives(const std::vector<ShapedDroplet> &well)
{
    return int(std::count_if(well.cbegin(), well.cend(), [](const ShapedDroplet &d) { return d.positive; }));
}

int eitherWay(const std::vector<ShapedDroplet> &well)
{
    return int(std::count_if(well.cbegin(), well.cend(), [](const ShapedDroplet &d) { return d.eitherWay; }));
}

} // namespace LumaraSynth
