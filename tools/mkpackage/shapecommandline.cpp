/*
 * Reads the well-shape command-line options into the generator's ShapeOptions. The constructor
 * builds one table entry per shape field, each with a parser that fills only that field; addTo
 * registers a run-wide option and a "well-" option for every entry. read must come after the
 * parser has processed the arguments and after options->wells is set, because per-well values are
 * range-checked against it. Run-wide values go to options->shape, per-well ones to wellShapes
 * under the well's 0-based index and the target name.
 */
#include "shapecommandline.h"

#include <limits>
#include <type_traits>

namespace MkPackage {

namespace {

template <typename T>
bool number(const QString &text, std::optional<T> *out)
{
    bool ok = false;
    const T value = std::is_integral<T>::value ? T(text.toInt(&ok)) : T(text.toDouble(&ok));
    if (ok)
        *out = value;
    return ok;
}

// "lognormal:S", or "flat:SHARE" with an optional ":WIDTH" in negative deviations.
bool tail(const QString &text, ShapeOptions *shape)
{
    // Anything but exactly "lognormal:S" or "flat:SHARE[:WIDTH]" is refused, e.g. "flat" alone or
    // "lognormal:1:2".
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() == 2 && parts[0] == QLatin1String("lognormal"))
        return number(parts[1], &shape->logNormal);
    if ((parts.size() == 2 || parts.size() == 3) && parts[0] == QLatin1String("flat"))
        return number(parts[1], &shape->flatTail) && (parts.size() == 2 || number(parts[2], &shape->flatTailWidth));
    return false;
}

// "tail:SHARE" or "shelf:SHARE", with an optional ":DEPTH" as a multiple of the negatives' level.
bool lowerTail(const QString &text, ShapeOptions *shape)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // The head word picks the kind: lowerShelf is set true for "shelf" and false for "tail", so a
    // later value replaces an earlier kind.
    const bool shelf = parts[0] == QLatin1String("shelf");
    if ((parts.size() != 2 && parts.size() != 3) || (!shelf && parts[0] != QLatin1String("tail")))
        return false;
    shape->lowerShelf = shelf;
    return number(parts[1], &shape->lowerTail) && (parts.size() == 2 || number(parts[2], &shape->lowerDepth));
}

// "FROM:TO" with an optional ":HUMPS".
bool plateau(const QString &text, ShapeOptions *shape)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // HUMPS is read as an integer, so "1.5:3:2.5" fails on its third part.
    return (parts.size() == 2 || parts.size() == 3) && number(parts[0], &shape->plateauFrom)
           && number(parts[1], &shape->plateauTo) && (parts.size() == 2 || number(parts[2], &shape->plateauHumps));
}

// "M:S[:CV],M:S[:CV]...": each level's multiple of the negatives' level, its share and its own CV.
bool levels(const QString &text, ShapeOptions *shape)
{
    // The levels are collected here and only stored once every item has parsed, so a bad item
    // leaves any earlier levels untouched; for example "2:0.1,3:0.05:0.2" gives {2, 0.1, 0} and
    // {3, 0.05, 0.2}.
    std::vector<LumaraSynth::WellShape::Level> read;
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char(':'));
        std::optional<double> multiple, share, cv;
        if ((parts.size() != 2 && parts.size() != 3) || !number(parts[0], &multiple) || !number(parts[1], &share)
            || (parts.size() == 3 && !number(parts[2], &cv)))
            return false;
        // A CV given as 0 would read as none given, the positives' own: kept as one the check
        // refuses.
        if (cv && *cv == 0.0)
            cv = std::numeric_limits<double>::quiet_NaN();
        // An absent CV is stored as 0.0, which the level reads as the positives' own CV.
        read.push_back({*multiple, *share, cv.value_or(0.0)});
    }
    shape->levels = read;
    return true;
}

// "SHARE" with an optional ":FROM".
bool shareFrom(const QString &text, std::optional<double> *share, std::optional<double> *from)
{
    // One or two parts only: "0.02" sets the share alone, while "0.02:4" also sets where it
    // starts.
    const QStringList parts = text.split(QLatin1Char(':'));
    return (parts.size() == 1 || parts.size() == 2) && number(parts[0], share)
           && (parts.size() == 1 || number(parts[1], from));
}

} // namespace

ShapeCommandLine::ShapeCommandLine()
{
    struct Option {
        const char *name;
        const char *what;
        const char *value;
        std::function<bool(const QString &, ShapeOptions *)> set;
    };
    // Each entry pairs an option name, its help text, the value name shown in the help, and the
    // parser that fills its field.
    const Option options[] = {
        {"rain", "Share of the droplets spread evenly between the two clusters; those from their midpoint on count "
                 "positive.",
         "share", [](const QString &v, ShapeOptions *s) { return number(v, &s->rain); }},
        {"positive-cv", "Deviation of the positives over their level (default: the plain levels' spread).", "cv",
         [](const QString &v, ShapeOptions *s) { return number(v, &s->positiveCv); }},
        {"separation", "Positives this many of the negatives' deviations above the negatives (default: the plain "
                       "positive level).",
         "sd", [](const QString &v, ShapeOptions *s) { return number(v, &s->separation); }},
        {"tail", "A tail on the negatives: lognormal:SHAPE, or flat:SHARE[:WIDTH] (a share spread evenly up to WIDTH "
                 "deviations above them, default 5).",
         "tail", tail},
        {"lower-tail", "Negatives trailing down: tail:SHARE[:DEPTH] (thinning out towards DEPTH times their level, "
                       "default 0.4), or shelf:SHARE[:DEPTH] (spread evenly down to it). They count negative.",
         "tail", lowerTail},
        {"plateau", "Positives spread over a plateau, FROM:TO[:HUMPS] times the negatives' level, instead of one "
                    "cluster; with HUMPS, half of them in that many humps across it.",
         "plateau", plateau},
        {"levels", "Positives in levels instead of one cluster, M:S[:CV][,M:S[:CV]...]: each at M times the "
                   "negatives' level with a share S of the droplets and a CV of its own in (0, 1] (default: the "
                   "positives' CV; a broad level is a hump). With a plateau they lie on it besides, the plateau "
                   "taking the target's fraction; else the target's fraction is not used.",
         "levels", levels},
        {"level-rain", "Rain up to the lowest level, SHARE[:FROM]: as dense as SHARE of that level's peak, from FROM "
                       "negative deviations above the negatives (default 4). Needs levels; a count may take it either "
                       "way.",
         "share", [](const QString &v, ShapeOptions *s) { return shareFrom(v, &s->levelRain, &s->levelRainFrom); }},
        {"sparse", "Sparse droplets, SHARE[:FROM]: SHARE of the levels' droplets more, spread evenly from FROM times "
                   "the negatives' level (default 1.4) up to the highest level. Needs levels; a count may take them "
                   "either way.",
         "share", [](const QString &v, ShapeOptions *s) { return shareFrom(v, &s->sparse, &s->sparseFrom); }},
        {"debris", "Droplets far above every cluster, each counted positive.", "n",
         [](const QString &v, ShapeOptions *s) { return number(v, &s->debris); }},
        {"saturated", "Droplets above full scale, saturated on the images, each counted positive.", "n",
         [](const QString &v, ShapeOptions *s) { return number(v, &s->saturated); }},
    };
    for (const Option &option : options) {
        const QString name = QString::fromLatin1(option.name);
        const QString what = QString::fromLatin1(option.what);
        // Every entry yields two options: the run-wide one, and "well-NAME" taking W:NAME=VALUE
        // with its own value name "plan".
        m_fields.push_back({QCommandLineOption(name, what + QStringLiteral(" Every target of every well."),
                                               QString::fromLatin1(option.value)),
                            QCommandLineOption(QStringLiteral("well-") + name,
                                               what + QStringLiteral(" One target of one well, W:NAME=VALUE (W from 1); "
                                                                     "repeatable, in place of the run-wide value."),
                                               QStringLiteral("plan")),
                            option.set});
    }
}

void ShapeCommandLine::addTo(QCommandLineParser &parser) const
{
    // Both options of each field must be registered before the parser processes the arguments, or
    // read cannot see them.
    for (const Field &f : m_fields) {
        parser.addOption(f.run);
        parser.addOption(f.well);
    }
}

bool ShapeCommandLine::read(const QCommandLineParser &parser, GeneratorOptions *options, QString *error) const
{
    for (const Field &f : m_fields) {
        // The run-wide option's name is used in both error messages, without the "--" or "well-"
        // prefix.
        const QString name = f.run.names().constFirst();
        // The run-wide value is applied before the per-well ones. Per-well values land in
        // wellShapes, which replace the run's fields one by one later on.
        if (parser.isSet(f.run) && !f.set(parser.value(f.run), &options->shape)) {
            *error = QStringLiteral("--%1 cannot take \"%2\"").arg(name, parser.value(f.run));
            return false;
        }
        // Each repeat of a per-well option is applied in order, into the same ShapeOptions for one
        // well and target. Fields set by different options accumulate there, while a field given
        // twice keeps the later value.
        for (const QString &plan : parser.values(f.well)) {
            int index = 0;
            QString rest;
            const int equals = plan.indexOf(QLatin1Char('='));
            // For "3:FAM=0.1", splitWell gives index 2 and rest "FAM=0.1". The text before the
            // first '=' names the target ("FAM"), and everything after it is the value handed to
            // the field's parser ("0.1").
            if (!splitWell(plan, options->wells, &index, &rest) || equals < 0
                || !f.set(rest.section(QLatin1Char('='), 1), &options->wellShapes[index][rest.section(QLatin1Char('='), 0, 0)])) {
                *error = QStringLiteral("--well-%1 needs W:NAME=VALUE with W a well, not \"%2\"").arg(name, plan);
                return false;
            }
        }
    }
    return true;
}

bool ShapeCommandLine::splitWell(const QString &text, int wells, int *index, QString *rest)
{
    // Splits "W:REST" at the first colon and turns W, counted from 1, into a 0-based index.
    const int colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    // With no colon, or one at the start, ok stays false and the text is refused. Otherwise W must
    // lie in 1..wells, so "5:FAM=0.1" fails for a four-well run.
    const int number = colon < 1 ? 0 : text.left(colon).toInt(&ok);
    if (!ok || number < 1 || number > wells)
        return false;
    *index = number - 1;
    *rest = text.mid(colon + 1);
    return true;
}

} // namespace MkPackage
