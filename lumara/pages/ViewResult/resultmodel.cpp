/*
 * Serves one table that joins the well list's rows with merged rows, one per sample name shared by
 * two or more wells whose population results line up. The list mode picks the rows: 0 shows wells
 * then merged rows, 1 wells only, and 2 merged rows only, led by a header row when mergedHeaderRow
 * holds. targetOfRow maps each table row to a well row, a header or a merged row, and data,
 * setData and the selection calls all go through it. rebuildRows recomputes the merged rows from
 * the wells' pooled droplet counts and keeps the selection of rows whose id comes back.
 * reloadRows, run on each updateWellComplete, drops that selection first.
 */
#include "pages/ViewResult/resultmodel.h"

#include "bll/bllinstance.h"
#include "bll/signaltransfer.h"
#include "shell/welllistformat.h"

#include <cmath>
#include <limits>

using namespace LumaraAnalysisData;

namespace {

BLLInstance *bll()
{
    return BLLInstance::getInstance();
}

WellListModel *wells()
{
    return WellListModel::instance();
}

// The first and the last population result of a row (all zero when it has none).
PopulationResultInfo firstOf(const QVector<PopulationResultInfo> &results)
{
    return results.isEmpty() ? PopulationResultInfo() : results.first();
}

PopulationResultInfo lastOf(const QVector<PopulationResultInfo> &results)
{
    return results.isEmpty() ? PopulationResultInfo() : results.last();
}

} // namespace

// One shared model, built on the first call and living to program exit.
ResultModel *ResultModel::instance()
{
    static ResultModel model;
    return &model;
}

ResultModel::ResultModel() : QAbstractTableModel(nullptr)
{
    // Merged rows of wells that are gone would show figures of another analysis.
    connect(SignalTransfer::getInstance(), &SignalTransfer::updateWellComplete, this, &ResultModel::reloadRows);
}

ResultModel::~ResultModel() = default;

// ---- Rows ---------------------------------------------------------------------------------------

bool ResultModel::mergedHeaderRow() const
{
    // The header row over the merged rows exists only in view mode 0 and outside the special kit.
    return m_viewMode == 0 && !bll()->isSpecialKit();
}

// Table row of merged row 0: after all well rows in list mode 0, or after the header row (if any)
// otherwise; only modes 0 and 2 show merged rows.
int ResultModel::firstMergedRow() const
{
    if (m_listMode == 0)
        return wells()->rowCount();
    return mergedHeaderRow() ? 1 : 0;
}

// Drops the header row the well model puts first when its model type is not 0: with type 0, row 3
// stays 3; otherwise row 3 becomes position 2.
int ResultModel::wellPosition(int wellRow) const
{
    return wells()->modelType() == 0 ? wellRow : wellRow - 1;
}

// Resolves a table row to what it shows; out of range gives RowKind::None. Example in list mode 0
// with 5 well rows and model type 1: row 0 is the well header, rows 1 to 4 are wells, row 6 is
// merged row 1. The merged header gets index 0, so whatever reads that index sees the first merged
// row.
ResultModel::RowTarget ResultModel::targetOfRow(int row) const
{
    RowTarget target;
    if (row < 0 || row >= rowCount())
        return target;
    if (m_listMode == 2) {
        if (mergedHeaderRow() && row == 0)
            return {RowKind::MergedHeader, 0};
        return {RowKind::Merged, row - firstMergedRow()};
    }
    const int wellRows = wells()->rowCount();
    if (row < wellRows)
        return {wells()->modelType() != 0 && row == 0 ? RowKind::WellHeader : RowKind::Well, row};
    return {RowKind::Merged, row - wellRows};
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Any list mode other than 0, 1 or 2 shows an empty table.
    switch (m_listMode) {
    case 0:
        return wells()->rowCount() + m_merged.size();
    case 1:
        return wells()->rowCount();
    case 2:
        return m_merged.size() + (mergedHeaderRow() ? 1 : 0);
    default:
        return 0;
    }
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    // Merged rows borrow the well list's columns, so their population columns line up with the
    // well rows.
    return parent.isValid() ? 0 : wells()->columnCount();
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    // Indexes of another model, or columns past the well list's, get no data.
    if (!index.isValid() || index.model() != this || index.column() >= columnCount())
        return QVariant();
    const RowTarget target = targetOfRow(index.row());
    // The ratio-kit roles form one range of role values. ratioKitData answers them for every kind
    // of row except None, and it leaves header rows empty itself.
    if (role >= BCABLWellNameRole && role <= BCABLConcentartionsRole)
        return target.kind == RowKind::None ? QVariant() : QVariant(ratioKitData(target, role));
    switch (target.kind) {
    case RowKind::WellHeader:
    case RowKind::Well:
        // Header and well rows pass straight to the well model at the same row and column.
        return wells()->data(wells()->index(target.index, index.column()), role);
    case RowKind::MergedHeader:
    case RowKind::Merged:
        // Merged rows answer only the well list's roles from WellIDRole to
        // RelativeUncertainlyRole, a range that rests on the order of those role values. The
        // header row shows the first merged row's cells.
        if (role < WellListModel::WellIDRole || role > WellListModel::RelativeUncertainlyRole)
            return QVariant();
        return mergedData(target.index, index.column(), role);
    default:
        return QVariant();
    }
}

bool ResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Always reports success, also for indexes it ignores; only well rows and the selection flag
    // of merged rows are written.
    if (!index.isValid() || index.model() != this)
        return true;
    const RowTarget target = targetOfRow(index.row());
    if (target.kind == RowKind::Well) {
        // Well edits go to column 0 of the well model, at the row's position without the header.
        wells()->setData(wells()->index(wellPosition(target.index), 0), value, role);
    } else if (target.kind == RowKind::Merged && role == WellListModel::WellSelect) {
        m_merged[target.index].selected = value.toBool();
    }
    return true;
}

QHash<int, QByteArray> ResultModel::roleNames() const
{
    // The well list's role names plus the ratio-kit roles, so QML delegates can bind to both.
    QHash<int, QByteArray> names = wells()->roleNames();
    names.insert(BCABLWellNameRole, "BCABLWellNameRole");
    names.insert(BCABLTargetNameRole, "BCABLTargetNameRole");
    names.insert(BCABLCopyNumberRole, "BCABLCopyNumberRole");
    names.insert(BCABLRatioRole, "BCABLRatioRole");
    names.insert(BCABLRatioCI95Role, "BCABLRatioCI95Role");
    names.insert(BCABLNbDroplets, "BCABLNbDroplets");
    names.insert(BCABLNbPosRole, "BCABLNbPosRole");
    names.insert(BCABLConcentartionsRole, "BCABLConcentartionsRole");
    return names;
}

// ---- Cell texts ----------------------------------------------------------------------------------

QVariant ResultModel::mergedData(int merged, int column, int role) const
{
    // An index out of range gives an empty cell rather than failing.
    if (merged < 0 || merged >= m_merged.size())
        return QString();
    const MergedResultRow &row = m_merged.at(merged);
    switch (role) {
    case WellListModel::WellIDRole:
        return row.id;
    case WellListModel::WellNameRole:
        return row.name;
    case WellListModel::WellCommentRole:
        // The per-row texts come straight from the merged row; the population figures below first
        // need the column's population.
        return QStringLiteral("Merge");
    case WellListModel::EffDropletSumRole:
        return QStringLiteral("%1").arg(row.effDropletSum);
    case WellListModel::WellSelect:
        return row.selected;
    case WellListModel::DilutionRole:
    case WellListModel::ConcentrationRole:
    case WellListModel::NbPosRole:
    case WellListModel::NbNegtiveRole:
    case WellListModel::MinConcentrationRole:
    case WellListModel::MaxConcentrationRole:
    case WellListModel::RelativeUncertainlyRole:
        break;
    default:
        return QString();
    }

    // A column without a population shows "--". A population index past the list, or one missing
    // from this row's results, shows an empty cell.
    const int p = WellListFormat::populationOfColumn(column);
    if (p < 0)
        return QStringLiteral("--");
    // By the column's population, as the header and the well rows beside it.
    const QList<PopulationsInfo> all = wells()->populationList();
    if (p >= all.size())
        return QString();
    // Matched by id against the population at index p of the well list, not by position in the
    // row's results.
    const PopulationResultInfo *entry = nullptr;
    for (const PopulationResultInfo &r : row.populations) {
        if (r.populationId == all.at(p).id) {
            entry = &r;
            break;
        }
    }
    if (!entry)
        return QString();
    switch (role) {
    case WellListModel::DilutionRole:
        // A negative dilution shows as not available.
        return entry->dilution >= 0 ? WellListFormat::formatFigure(entry->dilution) : WellListFormat::notAvailable();
    case WellListModel::ConcentrationRole:
        return WellListFormat::formatFigure(entry->concentration);
    case WellListModel::MinConcentrationRole:
        return WellListFormat::formatFigure(entry->concentrationLower);
    case WellListModel::MaxConcentrationRole:
        return WellListFormat::formatFigure(entry->concentrationUpper);
    case WellListModel::RelativeUncertainlyRole:
        return WellListFormat::formatFigure(entry->uncertainty);
    case WellListModel::NbPosRole:
        return QStringLiteral("%1").arg(entry->posDrpltNum);
    default: // NbNegtiveRole
        return QStringLiteral("%1").arg(entry->negDrpltNum);
    }
}

QString ResultModel::ratioKitData(const RowTarget &target, int role) const
{
    const bool merged = target.kind == RowKind::Merged;
    // Only well and merged rows have ratio figures; header rows stay empty.
    if (!merged && target.kind != RowKind::Well)
        return QString();
    const MergedResultRow *row = merged ? &m_merged.at(target.index) : nullptr;
    // A merged row is described by its first well (0 if it has none, through QList::value), a well
    // row by the id in column 0 of the well model.
    const uint well = merged ? row->wellIds.value(0)
                             : wells()->data(wells()->index(target.index, 0), WellListModel::WellIDRole).toUInt();
    const QList<uint> channels = bll()->getWellChannels(well);
    // The ratio kit needs exactly two channels. c1 is the first and c2 the last, and every
    // two-line cell gives c1's figure, a blank line, then c2's.
    if (channels.size() != 2)
        return QString();
    const uint c1 = channels.first();
    const uint c2 = channels.last();
    // The wells whose droplets are summed: all of a merged row's, or the one well.
    const QList<uint> rowWells = merged ? row->wellIds : QList<uint>{well};

    switch (role) {
    case BCABLWellNameRole:
        return merged ? row->name : wells()->getWellName(well);
    case BCABLTargetNameRole:
        return QStringLiteral("%1(%2)\n\n%3(%4)")
            .arg(bll()->getTargetName(c1), bll()->getFluorophoreName(c1), bll()->getTargetName(c2),
                 bll()->getFluorophoreName(c2));
    case BCABLNbDroplets: {
        int droplets = 0;
        for (uint w : rowWells)
            droplets += bll()->getWellEffDropletCount(w);
        return QStringLiteral("%1").arg(droplets);
    }
    case BCABLNbPosRole: {
        int n1 = 0;
        int n2 = 0;
        for (uint w : rowWells) {
            // Positives of each channel are counted as the number of its positive grey values,
            // summed over the wells.
            n1 += bll()->getPositiveGrayValues(w, c1).size();
            n2 += bll()->getPositiveGrayValues(w, c2).size();
        }
        return QStringLiteral("%1\n\n%2").arg(n1).arg(n2);
    }
    default:
        break;
    }

    // A merged row uses its pooled results. p1 and p2 are the first and last population results
    // (default ones when there are none); with a single result both are the same.
    const QVector<PopulationResultInfo> results =
        merged ? row->populations : bll()->getResultCalculate()->getPopulationResults(well);
    const PopulationResultInfo p1 = firstOf(results);
    const PopulationResultInfo p2 = lastOf(results);
    switch (role) {
    case BCABLCopyNumberRole: {
        // Merged rows sum each well's droplet number, while a well row reads its effective sum
        // from the well list. The droplet volume always comes from `well`, which is the first well
        // of a merged row.
        uint effective = 0;
        if (merged) {
            for (uint w : rowWells)
                effective += bll()->getWellDropletNum(w);
        } else {
            effective = wells()->data(wells()->index(target.index, 0), WellListModel::EffDropletSumRole).toUInt();
        }
        const double volume = bll()->getWellDropletVolume(well);
        return QStringLiteral("%1\n\n%2")
            .arg(WellListFormat::fixedFigure(ResultCalculate::calCopies(p1.concentration, volume, int(effective))),
                 WellListFormat::fixedFigure(ResultCalculate::calCopies(p2.concentration, volume, int(effective))));
    }
    case BCABLRatioRole:
        // Over a denominator without a value (no positives, or all) the ratio has none; the
        // calculation's -1 for a zero denominator is no ratio either.
        if (p2.concentration == 0 || !WellListFormat::hasValue(p2.concentration))
            return WellListFormat::notAvailable();
        return WellListFormat::fixedFigure(ResultCalculate::calRatio(p1.concentration, p2.concentration));
    case BCABLRatioCI95Role: {
        // Each side passes value, lower bound and upper bound, in that order.
        const double numerator[3] = {p1.concentration, p1.concentrationLower, p1.concentrationUpper};
        const double denominator[3] = {p2.concentration, p2.concentrationLower, p2.concentrationUpper};
        // Bounds the calculation cannot give stay not-a-number.
        double lower = std::numeric_limits<double>::quiet_NaN();
        double upper = std::numeric_limits<double>::quiet_NaN();
        ResultCalculate::calRatioBounds(numerator, denominator, &lower, &upper);
        return QStringLiteral("[%1, %2]").arg(WellListFormat::fixedFigure(lower), WellListFormat::fixedFigure(upper));
    }
    // Each channel's concentration, with its lower and upper bound in brackets.
    case BCABLConcentartionsRole:
        return QStringLiteral("%1  [ %2, %3 ]\n\n%4  [ %5, %6 ]")
            .arg(WellListFormat::fixedFigure(p1.concentration), WellListFormat::fixedFigure(p1.concentrationLower),
                 WellListFormat::fixedFigure(p1.concentrationUpper), WellListFormat::fixedFigure(p2.concentration),
                 WellListFormat::fixedFigure(p2.concentrationLower), WellListFormat::fixedFigure(p2.concentrationUpper));
    default:
        return QString();
    }
}

// ---- Invokables ---------------------------------------------------------------------------------

QVariantList ResultModel::getSelectRow() const
{
    // Selected table rows as a QVariantList for QML, in getSelectRows order.
    QVariantList rows;
    for (int row : getSelectRows())
        rows.append(row);
    return rows;
}

bool ResultModel::modelIsEmpty() const
{
    // Empty only when both the well list and the merged rows are.
    return wells()->modelIsEmpty() && m_merged.isEmpty();
}

bool ResultModel::existExcludeDroplets() const
{
    return wells()->existExcludeDroplets();
}

bool ResultModel::isMergeID(uint wellID) const
{
    for (const MergedResultRow &row : m_merged) {
        if (row.id == wellID)
            return true;
    }
    return false;
}

QString ResultModel::getExpComment() const
{
    return wells()->getExpComment();
}

void ResultModel::clearSelect()
{
    // A full reset, so views reread every selection flag of both the well list and the merged
    // rows.
    beginResetModel();
    wells()->clearSelect();
    for (MergedResultRow &row : m_merged)
        row.selected = false;
    endResetModel();
}

QString ResultModel::getFluorophoreName(int channeID) const
{
    return wells()->getFluorophoreName(channeID);
}

QString ResultModel::getTargetName(int channelID) const
{
    return wells()->getTargetName(channelID);
}

int ResultModel::getSelectWellID() const
{
    // The id of the first selected row in getSelectRows order (wells before merged rows). Gives -1
    // when nothing is selected or the row is neither a well nor a merged row.
    const QList<int> rows = getSelectRows();
    if (rows.isEmpty())
        return -1;
    const RowTarget target = targetOfRow(rows.first());
    if (target.kind == RowKind::Merged)
        return int(m_merged.at(target.index).id);
    if (target.kind == RowKind::Well)
        return wells()->data(wells()->index(target.index, 0), WellListModel::WellIDRole).toInt();
    return -1;
}

QString ResultModel::getExposeTime(uint wellID, int channelID) const
{
    return wells()->getExposeTime(wellID, channelID);
}

QString ResultModel::getFocus(uint wellID, int channelID) const
{
    return wells()->getFocus(wellID, channelID);
}

bool ResultModel::getWellChannelStatus(uint wellID, uint chnnelID) const
{
    return wells()->getWellChannelStatus(wellID, chnnelID);
}

void ResultModel::updateModel()
{
    // An empty reset: views reread everything after changes made elsewhere.
    beginResetModel();
    endResetModel();
}

void ResultModel::sampleNameSort(bool ascend)
{
    // Only the well rows are sorted; merged rows keep their order.
    beginResetModel();
    wells()->sampleNameSort(ascend);
    endResetModel();
}

void ResultModel::addSelectRow(int row)
{
    // Merged rows keep their flag here, while well rows pass to the well model at their position
    // plus one. Neither path emits a reset or dataChanged.
    const RowTarget target = targetOfRow(row);
    if (target.kind == RowKind::Merged)
        m_merged[target.index].selected = true;
    else if (target.kind == RowKind::Well)
        wells()->addSelectRow(wellPosition(target.index) + 1);
}

bool ResultModel::cancelSelectRow(int row)
{
    const RowTarget target = targetOfRow(row);
    if (target.kind == RowKind::Merged) {
        m_merged[target.index].selected = false;
        return true;
    }
    // False for header rows, and whenever the well model declines.
    return target.kind == RowKind::Well && wells()->cancelSelectRow(wellPosition(target.index) + 1);
}

QString ResultModel::getPopulationBackgroundColor(int idx) const
{
    return wells()->getPopulationBackgroundColor(idx);
}

QString ResultModel::getPopulationTextColor(int idx) const
{
    return wells()->getPopulationTextColor(idx);
}

QString ResultModel::getPopulationNameByIndex(int idx) const
{
    return wells()->getPopulationNameByIndex(idx);
}

// ---- Modes, selection and ids ---------------------------------------------------------------

void ResultModel::setListMode(int mode)
{
    beginResetModel();
    m_listMode = mode;
    endResetModel();
}

void ResultModel::setViewMode(int mode)
{
    // Unlike setListMode this emits no reset, although the view mode enters rowCount and the
    // header row in list mode 2.
    m_viewMode = mode;
}

void ResultModel::ensureSelection()
{
    // Selects a first row only when the current list mode shows nothing selected, so an existing
    // choice is never replaced.
    if (!getSelectIDs().isEmpty())
        return;
    if (m_listMode == 0 || m_listMode == 1) {
        beginResetModel();
        wells()->ensureSelection();
        endResetModel();
    } else if (m_listMode == 2 && !m_merged.isEmpty()) {
        beginResetModel();
        m_merged.first().selected = true;
        endResetModel();
    }
}

QList<uint> ResultModel::getSelectIDs() const
{
    QList<uint> ids;
    // Ids follow the list mode's rows: well ids in modes 0 and 1, and merged row ids in modes 0
    // and 2.
    if (m_listMode == 0 || m_listMode == 1)
        ids = wells()->getSelectWellIDs();
    if (m_listMode == 0 || m_listMode == 2) {
        for (const MergedResultRow &row : m_merged) {
            if (row.selected)
                ids.append(row.id);
        }
    }
    return ids;
}

QList<int> ResultModel::getSelectRows() const
{
    QList<int> rows;
    if (m_listMode == 0 || m_listMode == 1) {
        // The well list's header row shows its first well too; it is no row of its own.
        for (const QModelIndex &index : wells()->getSelectIndexes()) {
            if (targetOfRow(index.row()).kind == RowKind::Well)
                rows.append(index.row());
        }
    }
    if (m_listMode == 0 || m_listMode == 2) {
        // Merged row k sits at firstMergedRow plus k; for example, in mode 0 with 10 well rows, k
        // 2 is row 12.
        const int first = firstMergedRow();
        for (int k = 0; k < m_merged.size(); ++k) {
            if (m_merged.at(k).selected)
                rows.append(first + k);
        }
    }
    return rows;
}

QList<uint> ResultModel::getAllIDs() const
{
    // All ids whatever the list mode: every well, then every merged row.
    QList<uint> ids = wells()->getAllWellIDs();
    for (const MergedResultRow &row : m_merged)
        ids.append(row.id);
    return ids;
}

QList<MergedResultRow> ResultModel::getMergedRows() const
{
    return m_merged;
}

MergedResultRow ResultModel::getMergedRow(uint id) const
{
    for (const MergedResultRow &row : m_merged) {
        if (row.id == id)
            return row;
    }
    // An unknown id gives a default row.
    return MergedResultRow();
}

QString ResultModel::getRowName(uint id) const
{
    // Well ids are looked up first, then merged row ids; an unknown id gives an empty name.
    if (wells()->getAllWellIDs().contains(id))
        return wells()->getWellName(id);
    for (const MergedResultRow &row : m_merged) {
        if (row.id == id)
            return row.name;
    }
    return QString();
}

int ResultModel::getSelectCount() const
{
    return getSelectIDs().size();
}

// ---- Merged rows ------------------------------------------------------------------------------

void ResultModel::reloadRows()
{
    // With the flags cleared first, rebuildRows remembers nothing, so after a well update no
    // merged row stays selected.
    for (MergedResultRow &row : m_merged)
        row.selected = false;
    rebuildRows();
}

void ResultModel::rebuildRows()
{
    // Selected ids are saved before the reset; addMergedRow restores them for rows that get the
    // same id again.
    m_rememberedSelection.clear();
    for (const MergedResultRow &row : qAsConst(m_merged)) {
        if (row.selected)
            m_rememberedSelection.append(row.id);
    }
    beginResetModel();
    m_merged.clear();
    // Each sample name once, in the order its first well appears in the well list, so merged rows
    // follow that order.
    QStringList samples;
    for (uint id : wells()->getAllWellIDs()) {
        const QString name = wells()->getSampleName(id);
        if (!samples.contains(name))
            samples.append(name);
    }
    for (const QString &name : qAsConst(samples)) {
        const QList<uint> ids = wellsOfSample(name);
        // A sample with a single well gets no merged row, and addMergedRow skips a group whose
        // results do not line up.
        if (ids.size() >= 2)
            addMergedRow(ids);
    }
    endResetModel();
}

QList<uint> ResultModel::wellsOfSample(const QString &sampleName) const
{
    // All wells with exactly this sample name, in well-list order.
    QList<uint> ids;
    for (uint id : wells()->getAllWellIDs()) {
        if (wells()->getSampleName(id) == sampleName)
            ids.append(id);
    }
    return ids;
}

bool ResultModel::addMergedRow(const QList<uint> &wellIds)
{
    // Pools a sample's wells into one result per population. Precondition: wellIds is non-empty,
    // since rebuildRows passes two or more. Each well needs as many population results as the
    // first, with the same dilution at each position within 0.01; otherwise nothing is added and
    // false is returned.
    ResultCalculate *calc = bll()->getResultCalculate();
    const uint first = wellIds.first();
    const QVector<PopulationResultInfo> firstResults = calc->getPopulationResults(first);
    QVector<uint> totals;
    QVector<uint> positives;
    for (const PopulationResultInfo &r : firstResults) {
        // For each population position k, totals counts all droplets and positives the positive
        // ones, over every well. For example, wells with 900 negatives and 100 positives, and 1000
        // negatives and 150 positives, give total 2150 and 250 positives.
        totals.append(r.posDrpltNum + r.negDrpltNum);
        positives.append(r.posDrpltNum);
    }
    for (int i = 1; i < wellIds.size(); ++i) {
        const QVector<PopulationResultInfo> results = calc->getPopulationResults(wellIds.at(i));
        if (results.size() != firstResults.size())
            return false;
        for (int k = 0; k < results.size(); ++k) {
            if (std::fabs(results.at(k).dilution - firstResults.at(k).dilution) > 0.01)
                return false;
            totals[k] += results.at(k).posDrpltNum + results.at(k).negDrpltNum;
            positives[k] += results.at(k).posDrpltNum;
        }
    }

    MergedResultRow row;
    for (int k = 0; k < firstResults.size(); ++k) {
        // Negatives follow as total minus positives (1900 in the example). Concentration and
        // bounds come from the pooled counts, not from the wells' own figures.
        PopulationResultInfo r;
        r.populationId = firstResults.at(k).populationId;
        r.dilution = firstResults.at(k).dilution;
        r.posDrpltNum = positives.at(k);
        r.negDrpltNum = totals.at(k) - positives.at(k);
        // The first well's id gives the droplet volume.
        const DropletConcentration c = calc->poissonConcentration(totals.at(k), positives.at(k), r.dilution, first);
        r.concentration = c.concentration;
        r.concentrationLower = c.lower;
        r.concentrationUpper = c.upper;
        // The curve's figure at the measured count (a percentage), without drawing the curve.
        r.uncertainty = 100 * ResultCalculate::relativeUncertaintyOf(c);
        row.populations.append(r);
    }
    // After the largest well id: a sort or a move may leave any well last.
    uint largest = 0;
    for (uint id : wells()->getAllWellIDs())
        largest = qMax(largest, id);
    // Example: with largest well id 8 and two merged rows already built, the new row gets 8 + 1 +
    // 2 = 11, so merged ids differ from every well id and from each other.
    row.id = largest + 1 + uint(m_merged.size());
    row.wellIds = wellIds;
    row.name = QStringLiteral("%1_Merge").arg(wells()->getSampleName(first));
    row.effDropletSum = wells()->getEffDropletSum(wellIds);
    // Restores the selection that rebuildRows remembered for this id.
    row.selected = m_rememberedSelection.contains(row.id);
    m_merged.append(row);
    return true;
}

// ---- Rows for the charts and the export ---------------------------------------------------------

PopulationResultInfo getRowPopulationResult(uint rowId, uint populationId)
{
    // A merged row's pooled result for one population. An unknown row or population gives a
    // default result with dilution 0.
    const MergedResultRow row = ResultModel::instance()->getMergedRow(rowId);
    for (const PopulationResultInfo &r : row.populations) {
        if (r.populationId == populationId)
            return r;
    }
    PopulationResultInfo none;
    none.dilution = 0.0;
    return none;
}

UncertainlyCurveInfo mergedRowUncertaintyCurve(uint rowId, uint populationId)
{
    const PopulationResultInfo r = getRowPopulationResult(rowId, populationId);
    const MergedResultRow row = ResultModel::instance()->getMergedRow(rowId);
    // The volume comes from the row's first well; an id that is no merged row is passed on as it
    // stands.
    const uint volumeWell = row.wellIds.isEmpty() ? rowId : row.wellIds.first();
    return bll()->getResultCalculate()->uncertaintyCurveOfResult(r, volumeWell);
}
