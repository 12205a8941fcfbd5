/*
 * Checks the test driver's snapshots of the open document against the generator's JSON ground
 * truth, against an earlier snapshot, or against the drawn droplets themselves, and writes the
 * generator's crosstalk as a compensation-matrix file. Every check fills a CheckResult: each
 * comparison adds to `checked` and each mismatch adds a readable line to `failures`, so one call
 * reports all wells and dyes rather than stopping at the first. The checks that look at droplets
 * read the document through DocumentAccess::imageInfo and the BLLInstance singleton, so they need
 * a document already loaded. They pair each recognised droplet with the drawn droplet under its
 * centre by DrawnRun::dropletAt.
 */
#include "truthcheck.h"

#include "bll/bllinstance.h"
#include "bll/documentaccess.h"
#include "bll/reanalysis.h"

#include "spillovercompensation.h"
#include "synthchip.h"

#include <QFile>
#include <opencv2/imgcodecs.hpp>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace EndToEnd {

namespace {

// Relative equality to about nine significant digits of the larger magnitude, for doubles that
// went through a JSON round trip.
bool close(double a, double b)
{
    // Equal values pass here first, so two equal infinities also pass, where their difference
    // would be NaN.
    if (a == b)
        return true;
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// Copies per microlitre of k positives among n droplets of `volume` picolitres.
double concentration(int k, int n, int volume)
{
    // Poisson estimate: -ln(1 - k/n) copies per droplet, divided by the volume in microlitres (1
    // pl = 1e-6 µl). For example, k = 500 and n = 1000 at 1 pl gives ln 2 / 1e-6 ≈ 693147 copies
    // per µl. At k == n the logarithm is of zero, so callers only use it with k < n.
    return -std::log(1.0 - double(k) / double(n)) / (double(volume) * 1e-6);
}

} // namespace

QJsonObject readTruth(const QString &archivePath)
{
    QFile file(MkPackage::truthPathFor(archivePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that is not a JSON object yields an empty object, as a missing file does.
    return QJsonDocument::fromJson(file.readAll()).object();
}

CheckResult compareWithTruth(const Snapshot &snapshot, const QJsonObject &truth, int volume, uint idOffset)
{
    CheckResult result;
    const QJsonArray wells = truth.value(QStringLiteral("wells")).toArray();
    // The failure is recorded, but the loop below simply has nothing to walk.
    if (wells.isEmpty())
        result.failures.append(QStringLiteral("the ground truth has no wells"));
    for (const QJsonValue &w : wells) {
        const QJsonObject tw = w.toObject();
        // Truth ids are shifted by idOffset, so a merged archive's wells can be checked under the
        // ids they got in the document.
        const uint id = uint(tw.value(QStringLiteral("id")).toInt()) + idOffset;
        const WellFigures *well = snapshot.well(id);
        if (!well) {
            result.failures.append(QStringLiteral("well %1 is missing").arg(id));
            continue;
        }
        const int droplets = tw.value(QStringLiteral("droplets")).toInt();
        const int excluded = tw.value(QStringLiteral("excluded")).toInt();
        // Effective droplets are the droplets the truth drew less those it marks excluded.
        if (int(well->effective) != droplets - excluded)
            result.failures.append(QStringLiteral("well %1: %2 effective droplets, the truth has %3")
                                       .arg(id)
                                       .arg(well->effective)
                                       .arg(droplets - excluded));
        for (const QJsonValue &c : tw.value(QStringLiteral("channels")).toArray()) {
            const QJsonObject tc = c.toObject();
            const QString dye = tc.value(QStringLiteral("dye")).toString();
            const PopulationFigures *p = well->population(dye);
            // Counted before the population lookup, so a missing population counts as a checked
            // and failed channel.
            ++result.checked;
            const QString where = QStringLiteral("well %1 %2").arg(id).arg(dye);
            if (!p) {
                result.failures.append(where + QStringLiteral(": no population"));
                continue;
            }
            const int stored = tc.value(QStringLiteral("storedPositives")).toInt();
            const int total = tc.value(QStringLiteral("total")).toInt();
            const int drawn = tc.value(QStringLiteral("positives")).toInt();
            // Concentration and bounds are only meaningful once the counts agree, so a count
            // mismatch skips the rest of this channel.
            if (int(p->positives) != stored || int(p->positives + p->negatives) != total) {
                result.failures.append(QStringLiteral("%1: pos %2 neg %3, the truth has %4 of %5")
                                           .arg(where)
                                           .arg(p->positives)
                                           .arg(p->negatives)
                                           .arg(stored)
                                           .arg(total));
                continue;
            }
            // Every droplet positive has no finite concentration; the truth writes 0 for it.
            if (stored == total)
                continue;
            const double truthConcentration =
                tc.value(QStringLiteral("stored")).toObject().value(QStringLiteral("concentration")).toDouble();
            if (!close(p->concentration, truthConcentration))
                result.failures.append(QStringLiteral("%1: concentration %2, the truth has %3")
                                           .arg(where)
                                           .arg(p->concentration, 0, 'g', 12)
                                           .arg(truthConcentration, 0, 'g', 12));
            // The drawn classes may differ from the stored ones. Their concentration must fall
            // inside the population's bounds, widened by a relative 1e-12 for rounding. The
            // negated form also fails when any side is NaN.
            if (drawn < total) {
                const double byClass = concentration(drawn, total, volume);
                if (!(byClass >= p->lower * (1 - 1e-12) && byClass <= p->upper * (1 + 1e-12)))
                    result.failures.append(QStringLiteral("%1: the drawn classes give %2, outside [%3, %4]")
                                               .arg(where)
                                               .arg(byClass, 0, 'g', 8)
                                               .arg(p->lower, 0, 'g', 8)
                                               .arg(p->upper, 0, 'g', 8));
            }
        }
    }
    return result;
}

namespace {

void compareQc(const WellFigures &expected, const WellFigures &actual, CheckResult *result)
{
    ++result->checked;
    // Both figures are compared exactly. Sharpness is a double, so the driver must reproduce it
    // bit for bit.
    if (actual.sharpness != expected.sharpness || actual.saturated != expected.saturated)
        result->failures.append(QStringLiteral("well %1: sharpness %2 and %3 saturated droplets, expected %4 and %5")
                                    .arg(actual.id)
                                    .arg(actual.sharpness, 0, 'g', 10)
                                    .arg(actual.saturated)
                                    .arg(expected.sharpness, 0, 'g', 10)
                                    .arg(expected.saturated));
}

} // namespace

CheckResult compareQcFigures(const Snapshot &before, const Snapshot &after)
{
    CheckResult result;
    // Only wells present in `before` are checked, and a well missing from `after` is passed over
    // without a failure.
    for (const WellFigures &was : before.wells)
        if (const WellFigures *now = after.well(was.id))
            compareQc(was, *now, &result);
    return result;
}

CheckResult compareQcWithTruth(const Snapshot &snapshot, const QJsonObject &truth, uint idOffset)
{
    CheckResult result;
    const bool expzip = truth.value(QStringLiteral("kind")).toString() == QLatin1String("expzip");
    const QJsonArray wells = truth.value(QStringLiteral("wells")).toArray();
    if (wells.isEmpty())
        result.failures.append(QStringLiteral("the ground truth has no wells"));
    for (const QJsonValue &w : wells) {
        const QJsonObject tw = w.toObject();
        WellFigures stored;
        stored.id = uint(tw.value(QStringLiteral("id")).toInt()) + idOffset;
        // An .expzip archive stores no sharpness, so the document is expected to show 0.0 for it.
        stored.sharpness = expzip ? 0.0 : tw.value(QStringLiteral("sharpness")).toDouble();
        stored.saturated = uint(tw.value(QStringLiteral("saturated")).toInt());
        if (const WellFigures *well = snapshot.well(stored.id))
            compareQc(stored, *well, &result);
        else
            result.failures.append(QStringLiteral("well %1 is missing").arg(stored.id));
    }
    return result;
}

CheckResult compareReanalysis(const Snapshot &before, const Snapshot &after, double countShare,
                              const QStringList &unstored)
{
    CheckResult result;
    for (const WellFigures &was : before.wells) {
        const WellFigures *now = after.well(was.id);
        ++result.checked;
        if (!now) {
            result.failures.append(QStringLiteral("well %1 is missing").arg(was.id));
            continue;
        }
        const QString where = QStringLiteral("well %1").arg(was.id);
        // The allowed drift is a share of the earlier count. For example, 10000 droplets with
        // countShare 0.01 allow up to 100 more or fewer.
        if (std::fabs(double(now->effective) - double(was.effective)) > countShare * was.effective)
            result.failures.append(
                QStringLiteral("%1: %2 droplets, %3 before").arg(where).arg(now->effective).arg(was.effective));
        for (const PopulationFigures &p : was.populations) {
            const PopulationFigures *q = now->population(p.name);
            if (!q) {
                result.failures.append(QStringLiteral("%1 %2: no population").arg(where, p.name));
                continue;
            }
            // The new concentration must lie within the earlier lower and upper bounds, and a NaN
            // fails.
            if (!(q->concentration >= p.lower && q->concentration <= p.upper))
                result.failures.append(QStringLiteral("%1 %2: concentration %3, before %4 in [%5, %6]")
                                           .arg(where, p.name)
                                           .arg(q->concentration, 0, 'g', 8)
                                           .arg(p.concentration, 0, 'g', 8)
                                           .arg(p.lower, 0, 'g', 8)
                                           .arg(p.upper, 0, 'g', 8));
        }
        // The set and order of quality-control figure names must not change. Only names present in
        // both are compared for met or missed below.
        if (now->qcMet.keys() != was.qcMet.keys())
            result.failures.append(QStringLiteral("%1: quality figures %2, before %3")
                                       .arg(where, now->qcMet.keys().join(QStringLiteral(", ")),
                                            was.qcMet.keys().join(QStringLiteral(", "))));
        for (auto it = was.qcMet.cbegin(); it != was.qcMet.cend(); ++it)
            if (!unstored.contains(it.key()) && now->qcMet.contains(it.key())
                && now->qcMet.value(it.key()) != it.value())
                result.failures.append(QStringLiteral("%1: %2 %3 its limit, before it %4")
                                           .arg(where, it.key(), now->qcMet.value(it.key()) ? "meets" : "misses",
                                                it.value() ? "met it" : "missed it"));
    }
    return result;
}

ClassAgreement classAgreement(const DrawnRun &run, uint firstId)
{
    ClassAgreement agreement;
    DrpltImgInfoMgr *images = DocumentAccess::imageInfo();
    // Without a drawn run or a loaded document, all counts stay zero, and completeness() and
    // agreement() then return 0.
    if (!run.isValid() || !images)
        return agreement;
    BLLInstance *bll = BLLInstance::getInstance();
    const cv::Mat templ = cv::imread(bll->getReAnalysis()->setup().templatePath.toStdString(), cv::IMREAD_GRAYSCALE);
    // Same guard as the recognition uses: 1.5 template half-widths, the half-width taken with
    // integer division. For example, a 41-column template gives 20, and so a margin of 30 pixels.
    const double margin = 1.5 * (templ.cols / 2);

    for (int i = 0; i < run.wellCount(); ++i) {
        const MkPackage::WellPlan &plan = run.well(i);
        const uint id = firstId + uint(i);
        // Counted before the record is fetched, so a well whose record cannot be read still adds
        // its drawn droplets here.
        agreement.truthDroplets += int(plan.droplets.size());
        std::vector<char> found(plan.droplets.size(), 0);
        LumaraAnalysisData::WellImageAnalysisInfo record;
        try {
            // A well whose analysis record cannot be had throws a C string. That well is skipped
            // with nothing recognised or eligible.
            record = images->getImgAnalysisInfo(id);
        } catch (const char *) {
            continue;
        }
        // The well's target channels (0-based) and thresholds.
        QVector<int> channels;
        for (uint channel : bll->getWellChannels(id))
            channels.append(int(channel) - 1);
        QVector<uint> thresholds;
        QVector<QVector<uint>> values; // per target, per droplet of the record
        for (int c : qAsConst(channels)) {
            thresholds.append(bll->getThldByLine(id, uint(c) + 1));
            values.append(bll->getAllDropletGrayValues(id, uint(c) + 1));
        }

        for (int k = 0; k < record.droplets.size(); ++k) {
            const LumaraAnalysisData::DrpltInfo &d = record.droplets.at(k);
            ++agreement.recognised;
            // A negative index means the recognised droplet lies on no drawn droplet: it counts as
            // recognised but not matched.
            const int best = run.dropletAt(i, double(d.x), double(d.y));
            if (best < 0)
                continue;
            ++agreement.matched;
            // Several recognised droplets on one drawn droplet each count as matched, but the
            // drawn droplet is found only once.
            found[size_t(best)] = 1;
            const MkPackage::DropletPlan &s = plan.droplets[size_t(best)];
            bool same = true;
            for (int j = 0; j < channels.size(); ++j)
                same = same && ((values.at(j).value(k) >= thresholds.at(j)) == s.positive[size_t(channels.at(j))]);
            if (same)
                ++agreement.agreeing;
        }
        for (size_t k = 0; k < plan.droplets.size(); ++k) {
            const MkPackage::DropletPlan &s = plan.droplets[k];
            // Eligible drawn droplets lie strictly more than the margin inside every edge; the far
            // edges are width − 1 and height − 1.
            if (s.x > margin && s.y > margin && s.x < run.imageWidth() - 1 - margin
                && s.y < run.imageHeight() - 1 - margin) {
                ++agreement.eligible;
                agreement.eligibleFound += found[k];
            }
        }
    }
    return agreement;
}

int CountTolerance::allowed(int truth, int total) const
{
    // The largest of the fixed droplet count and the floored shares. With the scenario's default
    // {1, 0.02, 0.0}, a truth of 300 gives max(1, 6, 0) = 6.
    return std::max({droplets, int(std::floor(ofTruth * truth)), int(std::floor(ofTotal * total))});
}

std::pair<int, int> CountTolerance::range(int truth, int either, int total) const
{
    // With `between`, the upper end starts from the truth plus the either-way droplets. Each end
    // gets the allowance of its own count. For example, truth 300, either 50, total 10000 with the
    // default gives 300 − 6 = 294 to 350 + 7 = 357; without `between`, 294 to 306.
    const int top = between ? truth + either : truth;
    return {truth - allowed(truth, total), top + allowed(top, total)};
}

QMap<uint, QMap<QString, DrawnCount>> drawnCounts(const DrawnRun &run, uint firstId)
{
    QMap<uint, QMap<QString, DrawnCount>> counts;
    DrpltImgInfoMgr *images = DocumentAccess::imageInfo();
    if (!run.isValid() || !images)
        return counts;
    BLLInstance *bll = BLLInstance::getInstance();
    for (int i = 0; i < run.wellCount(); ++i) {
        const uint id = firstId + uint(i);
        LumaraAnalysisData::WellImageAnalysisInfo record;
        try {
            record = images->getImgAnalysisInfo(id);
        } catch (const char *) {
            continue;
        }
        // Exclusions are droplet indices into this record, so `drawn` keeps only the droplets
        // still counted.
        const QSet<uint> excluded = bll->getExcludedDroplets(id);
        // The droplets kept, each by the drawn droplet it lies on.
        std::vector<int> drawn;
        for (int k = 0; k < record.droplets.size(); ++k)
            if (!excluded.contains(uint(k)))
                drawn.push_back(run.dropletAt(i, double(record.droplets.at(k).x), double(record.droplets.at(k).y)));
        for (uint channel : bll->getWellChannels(id)) {
            QString dye;
            // The dye is that of the last target whose channel matches this engine channel, taken
            // 0-based.
            for (const MkPackage::TargetOption &t : run.options().targets)
                if (MkPackage::dyeChannel(t.dye) == int(channel) - 1)
                    dye = t.dye;
            DrawnCount &count = counts[id][dye];
            // Includes kept droplets that lie on no drawn droplet; those are skipped below and so
            // count negative.
            count.droplets = int(drawn.size());
            for (int k : drawn) {
                if (k < 0)
                    continue;
                const MkPackage::DropletPlan &d = run.well(i).droplets[size_t(k)];
                // A drawn positive is never also counted as either-way. Rain counts either way
                // only where that well's channel allows it.
                if (d.positive[size_t(channel - 1)])
                    ++count.positives;
                else if (run.well(i).eitherWayRain[size_t(channel - 1)] &&
                         d.drawnAs[size_t(channel - 1)] == MkPackage::DrawnKind::Rain)
                    ++count.eitherWay;
            }
        }
    }
    return counts;
}

CheckResult compareWithDrawn(const Snapshot &snapshot, const QMap<uint, QMap<QString, DrawnCount>> &truth,
                             const std::function<CountTolerance(uint, const QString &)> &tolerance)
{
    CheckResult result;
    if (truth.isEmpty())
        result.failures.append(QStringLiteral("no drawn droplets to compare with"));
    for (auto w = truth.cbegin(); w != truth.cend(); ++w) {
        const WellFigures *well = snapshot.well(w.key());
        for (auto c = w.value().cbegin(); c != w.value().cend(); ++c) {
            ++result.checked;
            const QString where = QStringLiteral("well %1 %2").arg(w.key()).arg(c.key());
            // A well missing from the snapshot makes each of its dyes fail as having no
            // population.
            const PopulationFigures *p = well ? well->population(c.key()) : nullptr;
            if (!p) {
                result.failures.append(where + QStringLiteral(": no population"));
                continue;
            }
            const CountTolerance t = tolerance(w.key(), c.key());
            const int count = int(p->positives);
            const std::pair<int, int> range = t.range(c.value().positives, c.value().eitherWay, c.value().droplets);
            // Inside the tolerance range (ends included) nothing is reported.
            if (count >= range.first && count <= range.second)
                continue;
            // The range is shown only when either-way droplets widened it. Otherwise the message
            // gives the allowance below the truth.
            if (t.between && c.value().eitherWay > 0)
                result.failures.append(QStringLiteral("%1: %2 positive of %3, drawn %4 and %5 either way (%6 to %7)")
                                           .arg(where)
                                           .arg(count)
                                           .arg(p->positives + p->negatives)
                                           .arg(c.value().positives)
                                           .arg(c.value().eitherWay)
                                           .arg(range.first)
                                           .arg(range.second));
            else
                result.failures.append(QStringLiteral("%1: %2 positive of %3, drawn %4 (within %5)")
                                           .arg(where)
                                           .arg(count)
                                           .arg(p->positives + p->negatives)
                                           .arg(c.value().positives)
                                           .arg(c.value().positives - range.first));
        }
    }
    return result;
}

double seamShare(int height, int volume)
{
    // The path is relative, so the template is found only when the working directory sits beside
    // the data folder.
    const cv::Mat templ = cv::imread(QStringLiteral("../data/template/modelTemp%1pl.tif").arg(volume).toStdString(),
                                     cv::IMREAD_GRAYSCALE);
    const double guard = 1.5 * (templ.cols / 2);
    // Two guards' worth of rows around the seam, over the rows left after the outer guards. For
    // example, a 41-column template gives a guard of 30, and a height of 1000 gives 60 / 940 ≈
    // 0.064.
    return 2.0 * guard / (height - 2.0 * guard);
}

QMap<uint, QVector<std::array<uint, 3>>> dropletSignature()
{
    QMap<uint, QVector<std::array<uint, 3>>> signature;
    DrpltImgInfoMgr *images = DocumentAccess::imageInfo();
    if (!images)
        return signature;
    BLLInstance *bll = BLLInstance::getInstance();
    for (uint id : bll->getWellIds()) {
        LumaraAnalysisData::WellImageAnalysisInfo record;
        try {
            record = images->getImgAnalysisInfo(id);
        } catch (const char *) {
            continue;
        }
        QVector<QVector<uint>> values;
        // All six engine channels are read, not only the well's targets, so a change in any
        // channel's class shows.
        for (uint channel = 1; channel <= 6; ++channel)
            values.append(bll->getAllDropletGrayValues(id, channel));
        QVector<std::array<uint, 3>> rows;
        for (int i = 0; i < record.droplets.size(); ++i) {
            uint bits = 0;
            for (uint channel = 1; channel <= 6; ++channel)
                if (values.at(int(channel) - 1).value(i) >= bll->getThldByLine(id, channel))
                    bits |= 1u << (channel - 1);
            rows.append({record.droplets.at(i).x, record.droplets.at(i).y, bits});
        }
        // std::array compares lexicographically, so rows sort by column, then row, then bits, and
        // identical droplet sets compare equal whatever order they were recognised in.
        std::sort(rows.begin(), rows.end());
        signature.insert(id, rows);
    }
    return signature;
}

bool writeCrosstalkMatrix(const MkPackage::GeneratorOptions &options, const QString &path)
{
    // The reference channel always comes first. Each target's channel is added once, and dyes
    // whose channel is negative are left out.
    QVector<int> channels{MkPackage::ReferenceChannel};
    for (const MkPackage::TargetOption &t : options.targets) {
        const int c = MkPackage::dyeChannel(t.dye);
        if (c >= 0 && !channels.contains(c))
            channels.append(c);
    }
    const auto m = MkPackage::crosstalkMatrix(options.crosstalk, channels);
    // A default plan only to take its negative grey; the reference grey is set from the
    // generator's constant.
    LumaraSynth::ChipPlan nominal;
    nominal.referenceGrey = MkPackage::ReferenceGrey;
    CompensationMatrix matrix;
    for (int r = 0; r < 6; ++r) {
        matrix.negativeBackground[r] = 0.0;
        for (int c = 0; c < 6; ++c)
            matrix.matrix[r][c] = m[size_t(c)][size_t(r)];
    }
    // The background of a listed channel is row c of m weighted by each listed channel's nominal
    // grey: the reference grey for the reference channel and the negative grey for the others.
    // Unlisted channels keep the zero set above.
    for (int c : qAsConst(channels)) {
        double background = 0.0;
        for (int k : qAsConst(channels))
            background += m[size_t(c)][size_t(k)]
                          * (k == MkPackage::ReferenceChannel ? nominal.referenceGrey : nominal.negativeGrey);
        matrix.negativeBackground[c] = background;
    }
    Ravelin::SpilloverCompensation compensation;
    compensation.setCompensationMatrix(matrix);
    // The result is whatever the export reports, so a path that cannot be written returns false.
    return compensation.exportCompensationMatrixFile(path);
}

} // namespace EndToEnd
