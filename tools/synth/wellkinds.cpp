#include "wellkinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace LumaraSynth {

namespace {

WellShape negatives()
{
    WellShape s;
    s.negativeMean = 1000;
    s.negativeSd = 100;
    return s;
}

} // namespace

std::vector<WellKind> plateWellKinds()
{
    std::vector<WellKind> out;
    char name[160];
    // The rows added since the last call belong to this family.
    auto family = [&out](const char *family) {
        for (auto k = out.rbegin(); k != out.rend() && k->family.empty(); ++k)
            k->family = family;
    };

    // No positives.
    {
        WellKind r{"no positives, normal", negatives(), CountGoal::NoPositives};
        out.push_back(r);
        for (double shape : {0.1, 0.2, 0.35}) {
            std::snprintf(name, sizeof name, "no positives, log-normal %g", shape);
            WellKind l{name, negatives(), CountGoal::NoPositives};
            l.shape.logNormal = shape;
            out.push_back(l);
        }
        for (double share : {0.02, 0.05, 0.10}) {
            std::snprintf(name, sizeof name, "no positives, flat tail %g%% to 5 sd", 100 * share);
            WellKind f{name, negatives(), CountGoal::NoPositives};
            f.shape.flatTail = share;
            out.push_back(f);
        }
    }
    family("no positives");
    // A few positives far above.
    for (double sd : {8.0, 10.0, 12.0, 20.0, 50.0}) {
        for (int count : {1, 2, 5, 10, 20, 25}) {
            std::snprintf(name, sizeof name, "%d positives at %g sd", count, sd);
            WellKind r{name, negatives(), sd >= 10 ? CountGoal::EveryOne : CountGoal::Report};
            r.shape.positiveCount = count;
            r.shape.positiveMean = 1000 + sd * 100;
            r.shape.positiveCv = 0.03;
            out.push_back(r);
        }
    }
    family("a few far above");
    // Clusters apart by 4 to 10 negative deviations, of equal spread and broader.
    for (double sd : {4.0, 5.0, 6.0, 7.0, 8.0, 10.0}) {
        for (double spread : {100.0, 150.0}) {
            for (double fraction : {0.05, 0.10, 0.30, 0.50, 0.75}) {
                std::snprintf(name, sizeof name, "%g%% at %g sd, spread %g", 100 * fraction, sd, spread);
                WellKind r{name, negatives(), sd >= 5 ? CountGoal::Within : CountGoal::Report, 0.02};
                r.shape.positiveFraction = fraction;
                r.shape.positiveMean = 1000 + sd * 100;
                r.shape.positiveCv = spread / r.shape.positiveMean;
                out.push_back(r);
            }
        }
    }
    family("close clusters");
    // Very high wells, broad clusters. The goal holds up to 99.9 % (15 negatives), as no well
    // with positives may read 0; a well all positive is one group, read as negatives.
    for (double mean : {3000.0, 5000.0}) {
        for (double cv : {0.05, 0.10, 0.15}) {
            for (double fraction : {0.90, 0.95, 0.99, 0.995, 0.997, 0.999, 1.0}) {
                std::snprintf(name, sizeof name, "%g%% at %g, CV %g%%", 100 * fraction, mean, 100 * cv);
                WellKind r{name, negatives(), fraction < 1.0 ? CountGoal::Within : CountGoal::Report, 0.025};
                r.shape.positiveFraction = fraction;
                r.shape.positiveMean = mean;
                r.shape.positiveCv = cv;
                out.push_back(r);
            }
        }
    }
    family("very high");
    // Rain in low, middle and high wells.
    for (double fraction : {0.05, 0.30, 0.80}) {
        for (double rain : {0.01, 0.03, 0.05, 0.10, 0.15}) {
            std::snprintf(name, sizeof name, "%g%% at 3000, rain %g%%", 100 * fraction, 100 * rain);
            WellKind r{name, negatives(), CountGoal::Within, 0.02};
            r.shape.positiveFraction = fraction;
            r.shape.positiveMean = 3000;
            r.shape.rain = rain;
            out.push_back(r);
        }
    }
    {
        WellKind r{"20 positives at 3000, rain 3%", negatives(), CountGoal::Within, 0.02};
        r.shape.positiveCount = 20;
        r.shape.rain = 0.03;
        out.push_back(r);
        WellKind h{"150 negatives, rest at 3000 +-150, rain 3%", negatives(), CountGoal::Within, 0.02};
        h.shape.positiveFraction = 1.0 - 0.03 - 150.0 / 15000;
        h.shape.rain = 0.03;
        out.push_back(h);
    }
    family("rain");
    // Debris and saturated droplets.
    {
        WellKind r{"no positives, one debris at 30000", negatives(), CountGoal::NoPositives};
        r.shape.debris = 1;
        out.push_back(r);
        WellKind p{"20 positives at 5000, one debris at 30000", negatives(), CountGoal::EveryOne};
        p.shape.positiveCount = 20;
        p.shape.positiveMean = 5000;
        p.shape.debris = 1;
        out.push_back(p);
        WellKind m{"30% at 3000, one debris at 10000", negatives(), CountGoal::Within, 0.02};
        m.shape.positiveFraction = 0.3;
        m.shape.debris = 1;
        m.shape.debrisGrey = 10000;
        out.push_back(m);
        WellKind s{"20 positives at 3000, one saturated", negatives(), CountGoal::EveryOne};
        s.shape.positiveCount = 20;
        s.shape.saturated = 1;
        out.push_back(s);
        WellKind t{"5% at 3000, three saturated", negatives(), CountGoal::Within, 0.02};
        t.shape.positiveFraction = 0.05;
        t.shape.saturated = 3;
        out.push_back(t);
    }
    family("debris, saturated");
    // Droplets a compensation pushed to 0: in a well of a generated package's size, at a lab
    // plate's 0.1 %, and another dye's positives all pushed there.
    {
        auto pushed = [&out](const char *kindName, CountGoal goal, double positives, int low, int droplets,
                             double lowGrey = 0.0) {
            WellKind k{kindName, negatives(), goal, goal == CountGoal::Within ? 0.02 : 0.0};
            k.shape.positiveFraction = positives;
            k.shape.low = low;
            k.shape.lowGrey = lowGrey;
            k.droplets = droplets;
            out.push_back(k);
        };
        pushed("no positives, 2 at 0", CountGoal::NoPositives, 0.0, 2, 1901);
        pushed("no positives, 0.1% at 0", CountGoal::NoPositives, 0.0, 15, 0);
        pushed("30% at 3000, 2 at 0", CountGoal::Within, 0.3, 2, 1901);
        pushed("no positives, 5% at 0", CountGoal::NoPositives, 0.0, 750, 15000);
        pushed("30% at 3000, 20% at 0", CountGoal::Within, 0.3, 3000, 15000);
        // A weaker coefficient pushes them part of the way, well below the negatives. Fifteen
        // there clear of 0 look as a well's negatives below 99.9 % positives do; only their greys
        // before the compensation, which lay among the negatives, tell them apart.
        for (double grey : {400.0, 150.0}) {
            std::snprintf(name, sizeof name, "no positives, 2 at %g", grey);
            pushed(name, CountGoal::NoPositives, 0.0, 2, 1901, grey);
            std::snprintf(name, sizeof name, "no positives, 0.1%% at %g", grey);
            pushed(name, CountGoal::NoPositives, 0.0, 15, 15000, grey);
            std::snprintf(name, sizeof name, "30%% at 3000, 2 at %g", grey);
            pushed(name, CountGoal::Within, 0.3, 2, 1901, grey);
        }
    }
    family("pushed by a compensation");
    // Real wells' shapes. Negatives that trail down, as partly filled, small and out-of-focus
    // droplets do, as a tail thinning out or a flat shelf running on into the negatives: no
    // group of their own, the well without positives.
    for (bool shelf : {false, true}) {
        for (double share : {0.01, 0.05}) {
            for (double depth : {0.3, 0.5}) {
                for (double cv : {0.03, 0.08}) {
                    std::snprintf(name, sizeof name, "no positives, lower %s %g%% to %g, CV %g%%",
                                  shelf ? "shelf" : "tail", 100 * share, depth, 100 * cv);
                    WellKind k{name, negatives(), CountGoal::NoPositives};
                    k.shape.negativeSd = cv * k.shape.negativeMean;
                    k.shape.lowerTail = share;
                    k.shape.lowerDepth = depth;
                    k.shape.lowerShelf = shelf;
                    out.push_back(k);
                }
            }
        }
    }
    family("trailing blanks");
    // Positives spread over a broad plateau from 1.7 to 4.5 times the negatives, evenly or in
    // two humps, above negatives of CV 8 %: every plateau droplet counts.
    for (int humps : {0, 2}) {
        for (double fraction : {0.02, 0.05, 0.15}) {
            std::snprintf(name, sizeof name, "%g%% plateau 1.7x to 4.5x%s, CV 8%%", 100 * fraction,
                          humps ? ", two humps" : "");
            WellKind k{name, negatives(), CountGoal::Within, 0.03};
            k.shape.negativeSd = 80;
            k.shape.positiveFraction = fraction;
            k.shape.plateauFrom = 1.7;
            k.shape.plateauTo = 4.5;
            k.shape.plateauHumps = humps;
            out.push_back(k);
        }
    }
    family("plateaus");
    // Positives in two levels, 1.5 and 2.1 times the negatives (CV 4 %); and in three levels
    // above negatives that are the lowest of four, 1.0, 1.25, 1.5 and 1.75 times (CV 2.6 %).
    for (double share : {0.01, 0.05}) {
        std::snprintf(name, sizeof name, "%g%% in two levels 1.5x and 2.1x, CV 4%%", 200 * share);
        WellKind k{name, negatives(), CountGoal::Within, 0.03};
        k.shape.negativeSd = 40;
        k.shape.positiveCv = 0.04;
        k.shape.levels = {{1.5, share}, {2.1, share}};
        out.push_back(k);
    }
    {
        WellKind k{"65% in levels 1.25x, 1.5x, 1.75x above 35% at 1x, CV 2.6%", negatives(), CountGoal::Within, 0.01};
        k.shape.negativeSd = 26;
        k.shape.positiveCv = 0.026;
        k.shape.levels = {{1.25, 0.40}, {1.5, 0.20}, {1.75, 0.05}};
        out.push_back(k);
    }
    family("levels");
    // A few positives scattered from 1.4 to 3.7 times the negatives (CV 8 %), no cluster: as
    // few values cannot tell them from rain running on to a few positives, the count is
    // reported (the threshold clears the negatives' upper flank, which a test holds).
    {
        WellKind k{"1% scattered 1.4x to 3.7x, CV 8%", negatives(), CountGoal::Report, 0.05};
        k.slack = 3;
        k.shape.negativeSd = 80;
        k.shape.positiveFraction = 0.01;
        k.shape.plateauFrom = 1.4;
        k.shape.plateauTo = 3.7;
        out.push_back(k);
    }
    family("scattered");
    // Positives in two or three levels from 1.3 or 1.5 times the negatives up to 2.2, with rain
    // running up from the negatives' flank to the lowest level at up to 0.7 of its peak density:
    // every level counts, the rain either way.
    for (int count : {2, 3}) {
        for (double lowest : {1.3, 1.5}) {
            for (double cv : {0.03, 0.05}) {
                for (double share : {0.02, 0.10}) {
                    for (double rain : {0.0, 0.3, 0.7}) {
                        WellKind k{"", negatives(), CountGoal::Between, 0.03};
                        k.slack = 3;
                        k.shape.negativeSd = cv * k.shape.negativeMean;
                        k.shape.positiveCv = cv;
                        std::string at;
                        for (int i = 0; i < count; ++i) {
                            const double m = lowest + i * (count == 2 ? 0.5 : 0.35);
                            k.shape.levels.push_back({m, share / count});
                            std::snprintf(name, sizeof name, "%s%gx", i ? "," : "", m);
                            at += name;
                        }
                        k.shape.levelRain = rain;
                        k.shape.levelRainFrom = 3.0;
                        std::snprintf(name, sizeof name, "%g%% in levels %s, rain %g of the lowest, CV %g%%",
                                      100 * share, at.c_str(), rain, 100 * cv);
                        k.name = name;
                        out.push_back(k);
                    }
                }
            }
        }
    }
    family("levels reached by rain");
    // Positives in two to four humps from 1.8 to 4.5 times negatives of CV 8 %, with up to a
    // quarter as many sparse droplets from 1.3 or 1.5 times up among them.
    for (int count : {2, 3, 4}) {
        for (double share : {0.01, 0.05, 0.15}) {
            for (double sparse : {0.0, 0.1, 0.25}) {
                for (double from : {1.3, 1.5}) {
                    if (sparse == 0.0 && from != 1.3)
                        continue;
                    WellKind k{"", negatives(), CountGoal::Between, 0.03};
                    k.slack = 3;
                    k.shape.negativeSd = 80;
                    for (int i = 0; i < count; ++i)
                        k.shape.levels.push_back({1.8 + i * 2.7 / (count - 1), share / count, 0.06});
                    k.shape.sparse = sparse;
                    k.shape.sparseFrom = from;
                    if (sparse > 0.0)
                        std::snprintf(name, sizeof name, "%g%% in %d humps 1.8x to 4.5x, %g%% sparse from %gx, CV 8%%",
                                      100 * share, count, 100 * sparse, from);
                    else
                        std::snprintf(name, sizeof name, "%g%% in %d humps 1.8x to 4.5x, CV 8%%", 100 * share, count);
                    k.name = name;
                    out.push_back(k);
                }
            }
        }
    }
    family("humps");
    // A few positives spread thinly from 1.8 to 4.5 times negatives of CV 8 %, with a small hump
    // of 15 or 30 droplets in 15,000 at 1.9: every one counts.
    for (double share : {0.002, 0.005, 0.01}) {
        for (double hump : {0.001, 0.002}) {
            std::snprintf(name, sizeof name, "%g%% spread thinly 1.8x to 4.5x, %g%% in a hump at 1.9x, CV 8%%",
                          100 * (share + hump), 100 * hump);
            WellKind k{name, negatives(), CountGoal::Within, 0.05};
            k.slack = 3;
            k.shape.negativeSd = 80;
            k.shape.positiveFraction = share;
            k.shape.plateauFrom = 1.8;
            k.shape.plateauTo = 4.5;
            k.shape.levels = {{1.9, hump, 0.04}};
            out.push_back(k);
        }
    }
    family("thin spread");
    // Four levels each 1.2 to 1.35 times the one below, the negatives the lowest with 25 to 45 %
    // of the droplets, CV 2 to 3.5 %: the threshold lies in the valley above the negatives.
    for (double ratio : {1.2, 1.275, 1.35}) {
        for (double negativeShare : {0.25, 0.35, 0.45}) {
            for (double cv : {0.02, 0.035}) {
                std::snprintf(name, sizeof name, "%g%% in levels %gx apart above %g%% at 1x, CV %g%%",
                              100 * (1.0 - negativeShare), ratio, 100 * negativeShare, 100 * cv);
                WellKind k{name, negatives(), CountGoal::Within, 0.01};
                k.shape.negativeSd = cv * k.shape.negativeMean;
                k.shape.positiveCv = cv;
                const double rest = 1.0 - negativeShare;
                k.shape.levels = {{ratio, 0.5 * rest}, {ratio * ratio, 0.35 * rest}, {ratio * ratio * ratio, 0.15 * rest}};
                out.push_back(k);
            }
        }
    }
    family("well-parted levels");
    // Wells of a generated package's size.
    for (double fraction : {0.0, 0.01, 0.3, 0.95, 0.99}) {
        std::snprintf(name, sizeof name, "%g%% at 3000 of 1800", 100 * fraction);
        WellKind r{name, negatives(), fraction == 0 ? CountGoal::NoPositives : CountGoal::Within,
                   fraction > 0.9 ? 0.025 : 0.02};
        r.shape.positiveFraction = fraction;
        r.droplets = 1800;
        out.push_back(r);
    }
    family("wells of 1,800");
    // Wells of a re-measure's size (a few hundred droplets) with clusters closer than 5
    // deviations: the count holds no goal of precision, but at 4 deviations no such well reads
    // as none or as half (within a quarter of the truth); at 3.5 the count is reported. And
    // negatives spread evenly, as a reference dye is drawn, stay one group.
    for (double sd : {3.5, 4.0}) {
        for (double fraction : {0.3, 0.7}) {
            std::snprintf(name, sizeof name, "%g%% at %g sd of 480", 100 * fraction, sd);
            WellKind r{name, negatives(), sd >= 4.0 ? CountGoal::Within : CountGoal::Report, 0.25};
            r.shape.positiveFraction = fraction;
            r.shape.positiveMean = r.shape.negativeMean + sd * r.shape.negativeSd;
            r.shape.positiveCv = r.shape.negativeSd / r.shape.positiveMean;
            r.droplets = 480;
            out.push_back(r);
        }
    }
    {
        WellKind r{"no positives, spread evenly over 4 sd, of 480", negatives(), CountGoal::NoPositives};
        r.shape.flatTail = 1.0;
        r.shape.flatTailWidth = 4.0;
        r.droplets = 480;
        out.push_back(r);
    }
    family("wells of 480");
    return out;
}

bool meetsGoal(const WellKind &row, int truth, int count, int droplets, int either)
{
    auto margin = [&row](int of) { return std::max(double(row.slack), row.tolerance * of); };
    switch (row.goal) {
    case CountGoal::Report:
        return true;
    case CountGoal::NoPositives:
        return count * 1000 <= droplets + truth * 1000; // debris counted positive is no fault
    case CountGoal::EveryOne:
        return std::abs(count - truth) <= 1;
    case CountGoal::Within:
        return std::abs(count - truth) <= margin(truth);
    case CountGoal::Between:
        return count >= truth - margin(truth) && count <= truth + either + margin(truth + either);
    }
    return false;
}

std::string goalText(const WellKind &row)
{
    switch (row.goal) {
    case CountGoal::Report:
        return "report";
    case CountGoal::NoPositives:
        return "<=0.1%";
    case CountGoal::EveryOne:
        return "+-1";
    case CountGoal::Within:
    case CountGoal::Between: {
        char text[32];
        const char *prefix = row.goal == CountGoal::Between ? "in" : "";
        if (row.slack > 0)
            std::snprintf(text, sizeof text, "%s+-%g%%|%d", prefix, 100 * row.tolerance, row.slack);
        else
            std::snprintf(text, sizeof text, "%s+-%g%%", prefix, 100 * row.tolerance);
        return text;
    }
    }
    return {};
}

} // namespace LumaraSynth
