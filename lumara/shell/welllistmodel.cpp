/*
 * Presents the experiment's wells as one process-wide Qt table model, built from the document's
 * well rows and target channels and from ResultCalculate's per-population results. m_modelType
 * picks the layout: type 0 is a single column, type 1 spreads channel entries across columns, type
 * 2 spreads population results across columns, and every non-zero type adds one leading row. Hub
 * signals drive the refresh: wellsReanalysed sets a flag, updateWellInfo runs updateData, which
 * reloads the list, caches line thresholds and emits updateComplete, and dataFixed patches
 * effective droplet counts. Selection, reordering and several field setters change only the
 * in-memory list, while sample name, channel type, reference concentration, dilution and removal
 * also write through BLLInstance. While holdPopulations(true) is in force, population lookups read
 * a snapshot instead of the live list.
 */
#include "shell/welllistmodel.h"

#include "bll/bllinstance.h"
#include "bll/populationsmgr.h"
#include "bll/resultcalculate.h"
#include "bll/signaltransfer.h"
#include "shell/globalvalues.h"
#include "shell/welllistformat.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

using namespace LumaraAnalysisData;

namespace {

// Short accessor for the business-logic singleton that every document call in this file goes
// through.
BLLInstance *bll()
{
    return BLLInstance::getInstance();
}

// Returned by the name and setting getters when the list has no wells or no channel matches.
const QString NoText = QStringLiteral("----");

} // namespace

// Function-local static: built once on the first call and kept until program exit; it has no
// QObject parent, so nothing else deletes it.
WellListModel *WellListModel::instance()
{
    static WellListModel model;
    return &model;
}

QList<PopulationsInfo> WellListModel::populationList() const
{
    // During a job the held snapshot is read, so column counts and population lookups stay fixed
    // while a worker changes the live list.
    return m_populationsHeld ? m_heldPopulations : bll()->getPopulationsMgr()->getPopulations();
}

void WellListModel::holdPopulations(bool held)
{
    // Taken on the GUI thread before the job's worker starts; let go by the reload of the wells
    // that job ends with, or at its end.
    m_heldPopulations = held ? bll()->getPopulationsMgr()->getPopulations() : QList<PopulationsInfo>();
    // Releasing empties the snapshot and clears the flag, so populationList reads the manager
    // again.
    m_populationsHeld = held;
}

// Runs once, because the model is a singleton, so these connections last for the whole program.
WellListModel::WellListModel() : QAbstractTableModel(nullptr)
{
    SignalTransfer *hub = SignalTransfer::getInstance();
    // wellsReanalysed only sets a flag for the next updateData; updateWellInfo triggers the full
    // reload; dataFixed only patches effective droplet counts.
    connect(hub, &SignalTransfer::wellsReanalysed, this, &WellListModel::wellsReanalysed);
    connect(hub, &SignalTransfer::updateWellInfo, this, &WellListModel::updateData);
    connect(hub, &SignalTransfer::dataFixed, this, &WellListModel::updateResultData);
    // updateComplete reaches the hub's updateWellComplete through the hub's forwarder table.
    hub->forwardSignals(this);
}

WellListModel::~WellListModel() = default;

// ---- Rows, columns and roles ------------------------------------------------------------------

int WellListModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: no index has child rows.
    if (parent.isValid())
        return 0;
    // Three wells give 3 rows in type 0 and 4 rows in types 1 and 2.
    return m_modelType == 0 ? m_wells.size() : m_wells.size() + 1;
}

int WellListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (m_modelType) {
    case 1:
        // One group per channel entry plus two, three columns each: 4 channels give (4+2)*3 = 18
        // columns. With no wells there are none.
        return m_wells.isEmpty() ? 0 : (m_channels.size() + 2) * 3;
    case 2:
        // Seven columns per population plus three fixed ones: 2 populations give 17. Because this
        // reads populationList, a held snapshot keeps the count fixed during a job.
        return m_wells.isEmpty() ? 0 : populationList().size() * 7 + 3;
    default:
        return 1;
    }
}

const WellListItem *WellListModel::wellOfRow(int row) const
{
    // Outside type 0, rows 0 and 1 both map to the first well: rows 0, 1 and 2 give positions 0, 0
    // and 1. A negative row gives null.
    const int position = m_modelType == 0 ? row : qMax(0, row - 1);
    return row >= 0 && position < m_wells.size() ? &m_wells.at(position) : nullptr;
}

int WellListModel::positionOfId(uint wellID) const
{
    for (int i = 0; i < m_wells.size(); ++i) {
        if (m_wells.at(i).wellId == wellID)
            return i;
    }
    return -1;
}

QVariant WellListModel::data(const QModelIndex &index, int role) const
{
    // Indexes from another model are refused, so their row numbers are never read against this
    // list.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const WellListItem *well = wellOfRow(index.row());
    if (!well)
        return QVariant();
    switch (role) {
    case WellIDRole:
        return well->wellId;
    case WellNameIDRole:
        return well->wellNameId;
    case WellNameRole:
        return well->wellName;
    case PlateIndexRole:
        return well->plateIndex;
    case SampleNameRole:
        return well->sampleName;
    case WellCommentRole:
        return well->comment;
    case DropletSumRole:
        return well->dropletSum;
    case EffDropletSumRole:
        return well->effDropletSum;
    case WellExclude:
        return well->exclude;
    case WellSelect:
        return well->select;
    case CurrentWellRole:
        return well->current;
    case ExpTypeRole:
    case RefStockRole:
        return channelData(*well, index.column(), role);
    // Type 1 reads the channel dilution, type 2 the population dilution, and type 0 gets a fixed
    // dash.
    case DilutionRole:
        if (m_modelType == 1)
            return channelData(*well, index.column(), role);
        if (m_modelType == 2)
            return populationData(*well, index.column(), role);
        return QStringLiteral("--");
    case ConcentrationRole:
    case NbPosRole:
    case NbNegtiveRole:
    case MinConcentrationRole:
    case MaxConcentrationRole:
    case RelativeUncertainlyRole:
        return populationData(*well, index.column(), role);
    default:
        return QVariant();
    }
}

QVariant WellListModel::channelData(const WellListItem &well, int column, int role) const
{
    // WellListFormat maps the column to a channel entry; a negative result means the column holds
    // no channel entry.
    const int k = WellListFormat::channelEntryOfColumn(column);
    if (k < 0)
        return role == ExpTypeRole ? QVariant(-1) : QVariant(QStringLiteral("--"));
    if (k >= m_channels.size())
        return 0;
    const uint channel = m_channels.at(k).channel;
    const ChanResultInfo *entry = nullptr;
    // Matched on channel id rather than position, so a well that lacks the channel yields no
    // entry.
    for (const ChanResultInfo &c : well.channels) {
        if (c.chanId == channel) {
            entry = &c;
            break;
        }
    }
    if (role == ExpTypeRole)
        return WellListFormat::selectorIndexOfSymbol(entry ? QChar(entry->chanType) : QChar());
    if (!entry)
        return QStringLiteral("0.00");
    return WellListFormat::formatNumber(role == RefStockRole ? entry->refConcentration : entry->dilution);
}

QVariant WellListModel::populationData(const WellListItem &well, int column, int role) const
{
    // Columns that hold no population show a dash.
    const int p = WellListFormat::populationOfColumn(column);
    if (p < 0)
        return QStringLiteral("--");
    const QList<PopulationsInfo> all = populationList();
    // A population index past the list falls back to id 1.
    const uint id = p < all.size() ? all.at(p).id : 1;
    const PopulationResultInfo *entry = nullptr;
    for (const PopulationResultInfo &r : well.populations) {
        if (r.populationId == id) {
            entry = &r;
            break;
        }
    }
    switch (role) {
    case DilutionRole:
        // A negative dilution means none is set and shows as notAvailable.
        return entry && entry->dilution >= 0 ? WellListFormat::formatFigure(entry->dilution) : WellListFormat::notAvailable();
    case NbPosRole:
        return entry ? entry->posDrpltNum : 0u;
    case NbNegtiveRole:
        return entry ? entry->negDrpltNum : 0u;
    case ConcentrationRole:
        return WellListFormat::formatFigure(entry ? entry->concentration : 0.0);
    case MinConcentrationRole:
        return WellListFormat::formatFigure(entry ? entry->concentrationLower : 0.0);
    case MaxConcentrationRole:
        return WellListFormat::formatFigure(entry ? entry->concentrationUpper : 0.0);
    case RelativeUncertainlyRole:
        // The fraction is shown as a percentage: 0.052 is formatted as 5.2.
        return WellListFormat::formatFigure(entry ? entry->uncertainty * 100.0 : 0.0);
    default:
        return QVariant();
    }
}

// Returns true on every path, even when nothing is written, and emits no dataChanged.
bool WellListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The position is the list position itself; one outside the list changes nothing.
    if (!index.isValid() || index.row() >= m_wells.size())
        return true;
    WellListItem &well = m_wells[index.row()];
    // Only these two roles write anything; other roles are ignored.
    if (role == WellExclude)
        well.exclude = value.toBool();
    else if (role == WellSelect)
        well.select = value.toBool();
    return true;
}

QHash<int, QByteArray> WellListModel::roleNames() const
{
    // These names are what QML delegates use to read each role.
    return {
        {WellIDRole, "WellIDRole"},
        {WellNameIDRole, "WellNameIDRole"},
        {WellNameRole, "WellNameRole"},
        {PlateIndexRole, "PlateIndexRole"},
        {SampleNameRole, "SampleNameRole"},
        {WellCommentRole, "WellCommentRole"},
        {DropletSumRole, "DropletSumRole"},
        {EffDropletSumRole, "EffDropletSumRole"},
        {ChannleInfoRole, "ChannleInfoRole"},
        {PopulationInfoRole, "PopulationInfoRole"},
        {ChannelIDRole, "ChannelIDRole"},
        {TargetName, "TargetName"},
        {FluorophoreName, "FluorophoreName"},
        {WellExclude, "WellExclude"},
        {WellSelect, "WellSelect"},
        {ExpTypeRole, "ExpTypeRole"},
        {RefStockRole, "RefStockRole"},
        {DilutionRole, "DilutionRole"},
        {ConcentrationRole, "ConcentrationRole"},
        {NbPosRole, "NbPosRole"},
        {NbNegtiveRole, "NbNegtiveRole"},
        {MinConcentrationRole, "MinConcentrationRole"},
        {MaxConcentrationRole, "MaxConcentrationRole"},
        {RelativeUncertainlyRole, "RelativeUncertainlyRole"},
    };
}

// ---- Texts and queries ------------------------------------------------------------------------

QString WellListModel::getTargetName(int channelID) const
{
    // With no wells, a lookup returns the placeholder even if m_channels still holds entries.
    if (!m_wells.isEmpty()) {
        for (const TargetChannelInfo &c : m_channels) {
            if (int(c.channel) == channelID)
                return c.targetName;
        }
    }
    return NoText;
}

QString WellListModel::getFluorophoreName(int channeID) const
{
    if (!m_wells.isEmpty()) {
        for (const TargetChannelInfo &c : m_channels) {
            if (int(c.channel) == channeID)
                return c.dyeName;
        }
    }
    return NoText;
}

QString WellListModel::getExposeTime(uint wellID, int channelID) const
{
    if (m_wells.isEmpty())
        return NoText;
    return QStringLiteral("%1").arg(bll()->getExposeTime(wellID, uint(channelID)));
}

QString WellListModel::getFocus(uint wellID, int channelID) const
{
    if (m_wells.isEmpty())
        return NoText;
    double focus = bll()->getFocus(wellID, uint(channelID));
    // Values under 0.001, negatives included, show as 0.
    if (focus < 0.001)
        focus = 0.0;
    // FloatingPointShortest prints the fewest digits that read back to the same double: 1.25
    // prints as "1.25".
    return QStringLiteral("%1").arg(QString::number(focus, 'g', QLocale::FloatingPointShortest));
}

QString WellListModel::getExpComment() const
{
    return m_wells.isEmpty() ? QString() : bll()->getExpComment();
}

bool WellListModel::getWellChannelStatus(uint wellID, uint chnnelID) const
{
    // The document's channel indices are zero-based, so channel 1 matches index 0.
    return bll()->getWellChannelIndices(wellID).contains(int(chnnelID) - 1);
}

QVariantList WellListModel::getPopulationNames() const
{
    QVariantList names;
    // Outside type 0, rowCount is at least 1 even with no wells, so this guard only stops type 0.
    if (rowCount() == 0)
        return names;
    for (const PopulationsInfo &p : populationList())
        names.append(p.name);
    return names;
}

QString WellListModel::getColorByChannelName(QString name) const
{
    // Searches the population list by name; an unknown name or an empty list gives grey.
    if (!m_wells.isEmpty()) {
        for (const PopulationsInfo &p : populationList()) {
            if (p.name == name)
                return p.signColor;
        }
    }
    return QStringLiteral("#bbbbbb");
}

bool WellListModel::currentChannelIsAvaiable(uint wellID, uint channelID) const
{
    // Well id 0 is rejected before any document call.
    return wellID != 0 && bll()->getWellChannels(wellID).contains(channelID);
}

uint WellListModel::getRoxChannelID(uint wellID) const
{
    return bll()->getRefChannelId(wellID);
}

bool WellListModel::isTargetNameExist(QString targetName, int channelID) const
{
    for (const TargetChannelInfo &c : m_channels) {
        // Returns false as soon as a different channel carries the name; the channel's own current
        // name and any unused name give true.
        if (int(c.channel) != channelID && c.targetName == targetName)
            return false;
    }
    return true;
}

bool WellListModel::existExcludeDroplets() const
{
    return std::any_of(m_wells.cbegin(), m_wells.cend(), [](const WellListItem &w) { return w.exclude; });
}

uint WellListModel::getEffDroplet(uint wellID) const
{
    return bll()->getWellDropletNum(wellID);
}

uint WellListModel::getPFuMean(uint wellID, uint channelID) const
{
    return bll()->getPFuMean(wellID, channelID);
}

uint WellListModel::getNumbersRef(uint wellId) const
{
    return bll()->getNumbersRef(wellId);
}

bool WellListModel::modelIsEmpty() const
{
    return m_wells.isEmpty();
}

QString WellListModel::increasing(QString number) const
{
    return WellListFormat::increasing(number);
}

QString WellListModel::reduction(QString number) const
{
    return WellListFormat::reduction(number);
}

QString WellListModel::dealNumber(QString number) const
{
    return WellListFormat::dealNumber(number);
}

uint WellListModel::getTargetChannnelID(int idx) const
{
    // An index outside the channel list returns channel 1.
    return idx >= 0 && idx < m_channels.size() ? m_channels.at(idx).channel : 1u;
}

QString WellListModel::getPopulationNameByIndex(int idx) const
{
    const QList<PopulationsInfo> all = populationList();
    return idx >= 0 && idx < all.size() ? all.at(idx).name : QString();
}

QString WellListModel::getPopulationTextColor(int idx) const
{
    const QList<PopulationsInfo> all = populationList();
    return idx >= 0 && idx < all.size() ? all.at(idx).signColor : QStringLiteral("#ffffff");
}

QString WellListModel::getPopulationBackgroundColor(int idx) const
{
    const QList<PopulationsInfo> all = populationList();
    // An out-of-range index gives white. Otherwise Qt reads the eight-digit form as #AARRGGBB, so
    // the inserted 12 is alpha 0x12, which is 18 of 255.
    if (idx < 0 || idx >= all.size())
        return QStringLiteral("#ffffff");
    // #rrggbb becomes #12rrggbb: the colour at a faint alpha.
    return QString(all.at(idx).signColor).insert(1, QStringLiteral("12"));
}

int WellListModel::getWellChannelType(uint wellID, uint channelID) const
{
    // Returns 0 when the well is not in the list or has no entry for the channel.
    const int position = positionOfId(wellID);
    if (position < 0)
        return 0;
    for (const ChanResultInfo &c : m_wells.at(position).channels) {
        if (c.chanId == channelID)
            return getTypeBySymbol(QChar(c.chanType));
    }
    return 0;
}

int WellListModel::getTypeBySymbol(QChar symbol) const
{
    return WellListFormat::channelTypeOfSymbol(symbol);
}

// ---- Selection ------------------------------------------------------------------------------------

QVector<int> WellListModel::positionsOfRows(const QVariantList &rows) const
{
    // View rows here are 1-based, so row 1 is position 0. Non-numbers, out-of-range rows and
    // repeats are dropped, and the result is sorted ascending so callers can walk it in either
    // direction.
    QVector<int> positions;
    for (const QVariant &row : rows) {
        bool ok = false;
        const int r = row.toInt(&ok);
        if (ok && r >= 1 && r <= m_wells.size() && !positions.contains(r - 1))
            positions.append(r - 1);
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

void WellListModel::addSelectRow(int row)
{
    // Takes a 1-based row; no signal is emitted.
    if (row >= 1 && row <= m_wells.size())
        m_wells[row - 1].select = true;
}

bool WellListModel::cancelSelectRow(int row)
{
    // Refuses when fewer than two distinct wells are selected, so the last selection can never be
    // removed, and refuses out-of-range rows.
    if (getSelectWellIDs().size() < 2 || row < 1 || row > m_wells.size())
        return false;
    m_wells[row - 1].select = false;
    return true;
}

void WellListModel::clearSelect()
{
    // A reset makes views redraw every row's selection state.
    beginResetModel();
    for (WellListItem &w : m_wells)
        w.select = false;
    endResetModel();
}

int WellListModel::getSelectWellID() const
{
    const QList<uint> ids = getSelectWellIDs();
    // Gives -1 unless exactly one distinct well id is selected; repeats of the same id count once.
    return ids.size() == 1 ? int(ids.first()) : -1;
}

void WellListModel::updateModel()
{
    // An empty reset makes views re-read everything after edits that were made without signals.
    beginResetModel();
    endResetModel();
}

QVariantList WellListModel::getSelectRow() const
{
    QVariantList rows;
    // Rows are 1-based, matching positionsOfRows and addSelectRow.
    for (int i = 0; i < m_wells.size(); ++i) {
        if (m_wells.at(i).select)
            rows.append(i + 1);
    }
    return rows;
}

int WellListModel::getFirstSelectWellID() const
{
    // Taken in list order, so after a reorder this follows the display rather than the document.
    for (const WellListItem &w : m_wells) {
        if (w.select)
            return int(w.wellId);
    }
    return -1;
}

void WellListModel::setModelType(int type)
{
    // No reset is signalled, so attached views keep the old row and column shape until the next
    // reset.
    m_modelType = type;
}

void WellListModel::ensureSelection()
{
    // Does nothing while any well is selected; otherwise selects the last well.
    if (m_wells.isEmpty() || getFirstSelectWellID() != -1)
        return;
    beginResetModel();
    m_wells.last().select = true;
    endResetModel();
}

void WellListModel::keepFirstSelection()
{
    // Emits modelClear first, then modelSelect once with the 0-based position of the first
    // selected well, and clears later selections without signals. With nothing selected, only
    // modelClear is emitted.
    emit modelClear();
    bool kept = false;
    for (int i = 0; i < m_wells.size(); ++i) {
        WellListItem &w = m_wells[i];
        if (!w.select)
            continue;
        if (kept) {
            w.select = false;
        } else {
            kept = true;
            emit modelSelect(i);
        }
    }
}

void WellListModel::setCurrentWell(uint wellID)
{
    beginResetModel();
    // Marks every entry with this id as current and clears the rest; an id that is not in the list
    // clears them all.
    for (WellListItem &w : m_wells)
        w.current = w.wellId == wellID;
    endResetModel();
}

QList<uint> WellListModel::getSelectWellIDs() const
{
    QList<uint> ids;
    for (const WellListItem &w : m_wells) {
        // Distinct ids in list order.
        if (w.select && !ids.contains(w.wellId))
            ids.append(w.wellId);
    }
    return ids;
}

QList<uint> WellListModel::getAllWellIDs() const
{
    QList<uint> ids;
    for (const WellListItem &w : m_wells) {
        if (!ids.contains(w.wellId))
            ids.append(w.wellId);
    }
    return ids;
}

QModelIndexList WellListModel::getSelectIndexes() const
{
    QModelIndexList indexes;
    // Walks view rows, so in types 1 and 2 a selected first well yields indexes for both row 0 and
    // row 1.
    for (int r = 0; r < rowCount(); ++r) {
        const WellListItem *w = wellOfRow(r);
        if (w && w->select)
            indexes.append(index(r, 0));
    }
    return indexes;
}

// ---- Well fields ----------------------------------------------------------------------------------

void WellListModel::setWellExclude(uint wellID, bool flag)
{
    // An unknown id is ignored; no signal is emitted.
    const int position = positionOfId(wellID);
    if (position >= 0)
        m_wells[position].exclude = flag;
}

bool WellListModel::getWellExclude(int wellID) const
{
    const int position = positionOfId(uint(wellID));
    return position >= 0 && m_wells.at(position).exclude;
}

void WellListModel::setTargetName(uint channelID, QString name)
{
    // Changes only the list's copy, for every entry carrying that channel id; no document call is
    // made.
    for (TargetChannelInfo &c : m_channels) {
        if (c.channel == channelID)
            c.targetName = name;
    }
}

QStringList WellListModel::getSelectWellNameIDs() const
{
    QStringList ids;
    for (const WellListItem &w : m_wells) {
        if (w.select)
            ids.append(w.wellNameId);
    }
    return ids;
}

QStringList WellListModel::getWellNameIDs() const
{
    QStringList ids;
    for (const WellListItem &w : m_wells)
        ids.append(w.wellNameId);
    return ids;
}

QStringList WellListModel::getWellNameIDList(uint wellID) const
{
    const int position = positionOfId(wellID);
    return position < 0 ? QStringList() : QStringList{m_wells.at(position).wellNameId};
}

QString WellListModel::getWellName(uint wellID) const
{
    const int position = positionOfId(wellID);
    return position < 0 ? QString() : m_wells.at(position).wellName;
}

QString WellListModel::getSampleName(uint wellID) const
{
    const int position = positionOfId(wellID);
    return position < 0 ? QString() : m_wells.at(position).sampleName;
}

QList<WellListItem> WellListModel::getWellList() const
{
    return m_wells;
}

uint WellListModel::getLastWellID() const
{
    // Returns 0 when the list is empty.
    return m_wells.isEmpty() ? 0 : m_wells.last().wellId;
}

uint WellListModel::getEffDropletSum(const QList<uint> &wellIDs) const
{
    uint sum = 0;
    // Walks the list, so a well id that appears twice in it is added twice, and ids not in the
    // list add nothing.
    for (const WellListItem &w : m_wells) {
        if (wellIDs.contains(w.wellId))
            sum += w.effDropletSum;
    }
    return sum;
}

uint WellListModel::getFirstPopulationID() const
{
    const QList<PopulationsInfo> all = populationList();
    // Returns 0 when there are no populations.
    return all.isEmpty() ? 0 : all.first().id;
}

uint WellListModel::getPopulationIDByName(QString name) const
{
    for (const PopulationsInfo &p : populationList()) {
        if (p.name == name)
            return p.id;
    }
    // Returns 0 when no population has the name.
    return 0;
}

QVariant WellListModel::getData(int row, int column, int role) const
{
    // index() returns an invalid index for an out-of-range row or column, and data then yields an
    // empty QVariant.
    return data(index(row, column), role);
}

// ---- Edits that reach the document -------------------------------------------------------------

bool WellListModel::setSampleName(uint wellID, QString name)
{
    // The document is written first; if it refuses, the list stays untouched.
    if (!bll()->setSampleName(wellID, name))
        return false;
    const int position = positionOfId(wellID);
    // A well missing from the list returns false even though the document already took the name.
    if (position < 0)
        return false;
    // The document rebuilds the display name from the sample name.
    for (const WellEditRow &row : bll()->getExperimentEditMgr()->getWellRows()) {
        // The new display name is read back from the document's row for this well.
        if (row.wellId == wellID) {
            m_wells[position].sampleName = name;
            m_wells[position].wellName = row.wellName;
            // The well's name shows in other cells of the row; the field being edited stays.
            if (rowCount() > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {WellNameRole, SampleNameRole});
            return true;
        }
    }
    return false;
}

void WellListModel::setChannelType(uint wellId, uint chanId, int channelType)
{
    // A space symbol stands for a selector index that names no type.
    const QChar symbol = WellListFormat::symbolOfSelectorIndex(channelType);
    const int position = positionOfId(wellId);
    // An index outside the selector names no type: the document and the copy stay as they are.
    if (symbol == QLatin1Char(' ') || chanId < 1 || chanId > uint(PerChannel))
        return;
    // Writes to the document only when its symbol differs.
    if (bll()->getChannelSymbol(wellId, chanId) != symbol)
        bll()->setChannelType(wellId, chanId, symbol);
    beginResetModel();
    // The list copy indexes channels by chanId-1, so it relies on entries being stored in channel
    // order. The reset runs even when the well is not in the list.
    if (position >= 0 && int(chanId) <= m_wells[position].channels.size())
        m_wells[position].channels[int(chanId) - 1].chanType = symbol.unicode();
    endResetModel();
}

void WellListModel::setChannelType(uint chanId, int channelType)
{
    // Applied to each distinct selected well.
    for (uint id : getSelectWellIDs())
        setChannelType(id, chanId, channelType);
}

bool WellListModel::setRefConcentration(uint wellId, uint chanId, double drpltCctt)
{
    const int position = positionOfId(wellId);
    // The local copy is updated first, whatever the document call then returns.
    if (position >= 0 && chanId >= 1 && int(chanId) <= m_wells[position].channels.size())
        m_wells[position].channels[int(chanId) - 1].refConcentration = drpltCctt;
    return bll()->setRefConcentration(wellId, chanId, drpltCctt);
}

bool WellListModel::setRefConcentration(uint chanId, double drpltCctt)
{
    bool all = true;
    // Each call sits on the left of && so it runs for every qualifying well even after one fails;
    // all ends false if any write failed.
    for (uint id : getSelectWellIDs()) {
        // Only standard wells have a reference concentration.
        if (getWellChannelType(id, chanId) == 3)
            all = setRefConcentration(id, chanId, drpltCctt) && all;
    }
    // One reset after all the writes rather than one per well.
    updateModel();
    return all;
}

bool WellListModel::setChannelDilution(uint wellId, uint chanId, double dilution)
{
    const int position = positionOfId(wellId);
    if (position >= 0 && chanId >= 1 && int(chanId) <= m_wells[position].channels.size())
        m_wells[position].channels[int(chanId) - 1].dilution = dilution;
    // The write comes before re-reading results, because the concentrations are derived from the
    // document's dilution; the re-read happens even if the write failed.
    const bool written = bll()->setChannelDilution(wellId, chanId, dilution);
    // The well's concentrations follow its dilution.
    if (position >= 0)
        m_wells[position].populations = bll()->getResultCalculate()->getPopulationResults(wellId);
    return written;
}

bool WellListModel::setChannelDilution(uint chanId, double dilution)
{
    bool all = true;
    // Same operand order as for reference concentration, so every selected well is written even
    // after a failure.
    for (uint id : getSelectWellIDs())
        all = setChannelDilution(id, chanId, dilution) && all;
    updateModel();
    return all;
}

void WellListModel::removeWell(QVariantList rows)
{
    if (m_wells.isEmpty())
        return;
    const QVector<int> positions = positionsOfRows(rows);
    // Highest positions are removed first so lower ones still name the same wells: positions {1,3}
    // remove 3, then 1.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        bll()->removeWell(m_wells.at(*it).wellId);
        // No row-removal signals are emitted; views catch up at the next reset.
        m_wells.removeAt(*it);
    }
    // After removal the first remaining well is selected; if this call emptied the list,
    // noAvailableModel is emitted instead.
    if (!m_wells.isEmpty())
        m_wells.first().select = true;
    else if (!positions.isEmpty())
        emit noAvailableModel();
}

// ---- Reordering (the list only) ------------------------------------------------------------------

void WellListModel::moveUpItem(QVariantList rows)
{
    const QVector<int> positions = positionsOfRows(rows);
    // A block already touching the top does not move at all, so the relative order is kept.
    if (positions.isEmpty() || positions.first() == 0)
        return;
    // Ascending order: positions {2,3} move 2 to 1 and then 3 to 2, shifting the block up by one
    // with its order kept. The document's row order is untouched and no signals are emitted.
    for (int p : positions)
        m_wells.move(p, p - 1);
}

void WellListModel::moveDownItem(QVariantList rows)
{
    const QVector<int> positions = positionsOfRows(rows);
    // A block already touching the bottom does not move.
    if (positions.isEmpty() || positions.last() == m_wells.size() - 1)
        return;
    // Descending order, so each move lands in a slot that has already been vacated.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it)
        m_wells.move(*it, *it + 1);
}

void WellListModel::sampleNameSort(bool ascend)
{
    if (m_wells.isEmpty())
        return;
    beginResetModel();
    // Compares wellName; stable_sort keeps equal names in their current order, and descending
    // swaps the arguments so the comparison stays a strict weak ordering.
    std::stable_sort(m_wells.begin(), m_wells.end(), [ascend](const WellListItem &a, const WellListItem &b) {
        return ascend ? a.wellName < b.wellName : b.wellName < a.wellName;
    });
    endResetModel();
}

// ---- Refresh road -------------------------------------------------------------------------------

void WellListModel::wellsReanalysed()
{
    // Read and cleared by the next updateData.
    m_reanalysed = true;
}

void WellListModel::updateData()
{
    // The engine's thresholds differ from well to well: a panel saying "Common for all wells"
    // over them would show one well's value as everyone's and spread an edit over all.
    m_scopeAfterReload = m_reanalysed && bll()->getThldType() == LineThreshold ? 1 : 0;
    m_reanalysed = false;
    // Recalculated before reloadWells because the reload reads population results for each well.
    bll()->getResultCalculate()->updatePopulationResults();
    reloadWells();
    // Cached after the reload because the cache walks m_wells.
    if (bll()->getThldType() == LineThreshold)
        cacheThresholds();
    // Back to individual mode: per-well axis ranges are dropped and six fresh common ranges are
    // made.
    isIndividualMode = 1;
    wellAxisRanges.clear();
    isAxisIndividual = 1;
    commonAxisRanges = QVector<AxisRange>(6);
    // Emitted last, so listeners see the reloaded list and the threshold cache.
    emit updateComplete();
}

void WellListModel::reloadWells()
{
    // The job that changed the document has done so: from here on the tables read it.
    holdPopulations(false);
    // The list is rebuilt in document row order inside one reset, so manual ordering, selections
    // and current flags are lost.
    beginResetModel();
    const QList<WellEditRow> rows = bll()->getExperimentEditMgr()->getWellRows();
    m_wells.clear();
    m_channels = bll()->getExperimentEditMgr()->getTargetChannels();
    ResultCalculate *results = bll()->getResultCalculate();
    m_wells.reserve(rows.size());
    for (const WellEditRow &row : rows) {
        WellListItem w;
        w.wellId = row.wellId;
        w.wellNameId = row.wellText;
        w.exclude = row.hasExcludedDroplets;
        w.wellName = row.wellName;
        w.sampleName = row.sampleName;
        w.comment = row.comment;
        w.plateIndex = row.plateIndex;
        w.dropletSum = row.dropletSum;
        w.effDropletSum = row.effDropletNum;
        // Channel results are copied from the row as they are.
        w.channels = row.chanResults;
        w.populations = results->getPopulationResults(row.wellId);
        m_wells.append(w);
    }
    // The first well starts out selected.
    if (!m_wells.isEmpty())
        m_wells.first().select = true;
    endResetModel();
    // Marker sizes follow the image format: size 17 with line width 2 for large images, size 13
    // with line width 1 otherwise.
    const bool large = bll()->isLargeImageFormat();
    dropletMarkerSize = large ? 17 : 13;
    dropletMarkerLineWidth = large ? 2.0 : 1.0;
}

void WellListModel::updateResultData()
{
    // By well id: after a reorder the list no longer follows the document's rows.
    QHash<uint, uint> effective;
    // When a well id repeats, the first row for it wins.
    for (const WellEditRow &row : bll()->getExperimentEditMgr()->getWellRows()) {
        if (!effective.contains(row.wellId))
            effective.insert(row.wellId, row.effDropletNum);
    }
    // Wells absent from the document keep their old counts; no signal is emitted.
    for (WellListItem &w : m_wells) {
        const auto it = effective.constFind(w.wellId);
        if (it != effective.constEnd())
            w.effDropletSum = it.value();
    }
}

void WellListModel::refreshPopulationResults()
{
    ResultCalculate *results = bll()->getResultCalculate();
    // Emits nothing; views show the new results at the next reset.
    for (WellListItem &w : m_wells)
        w.populations = results->getPopulationResults(w.wellId);
}

// ---- Threshold cache ------------------------------------------------------------------------------

void WellListModel::cacheThresholds()
{
    // Rebuilt from scratch on each call.
    thresholdCache.clear();
    thresholdCache.reserve(m_wells.size());
    for (const WellListItem &w : m_wells) {
        WellThresholds entry;
        entry.wellID = w.wellId;
        // One slot per channel: channel c+1 is stored at index c.
        entry.thresholds.resize(PerChannel);
        for (int c = 0; c < PerChannel; ++c)
            entry.thresholds[c] = int(bll()->getThldByLine(w.wellId, uint(c + 1)));
        thresholdCache.append(entry);
    }
}

int WellListModel::getCachedThreshold(uint wellID, uint channelID) const
{
    // Uses the first entry with the id; an unknown well or a channel outside 1..size gives 0.
    for (const WellThresholds &entry : thresholdCache) {
        if (entry.wellID == wellID)
            return channelID >= 1 && int(channelID) <= entry.thresholds.size() ? entry.thresholds.at(int(channelID) - 1) : 0;
    }
    return 0;
}

void WellListModel::setCachedThreshold(uint wellID, uint channelID, int threshold)
{
    // Updates every entry that carries the id.
    for (WellThresholds &entry : thresholdCache) {
        if (entry.wellID == wellID && channelID >= 1 && int(channelID) <= entry.thresholds.size())
            entry.thresholds[int(channelID) - 1] = threshold;
    }
}

void WellListModel::applyCachedThresholds()
{
    const QList<uint> wells = getAllWellIDs();
    // One channel list, taken over all wells, is used for each well.
    const QList<uint> channels = bll()->getChannelsOfWells(wells);
    for (uint well : wells) {
        // A well the cache does not hold keeps the document's thresholds: its cached value
        // would read 0.
        const bool cached = std::any_of(thresholdCache.cbegin(), thresholdCache.cend(),
                                        [well](const WellThresholds &e) { return e.wellID == well; });
        for (uint channel : channels) {
            if (!cached)
                break;
            const int value = getCachedThreshold(well, channel);
            // Writes only when the values differ; a negative cached value is clamped to 0 before
            // the uint conversion.
            if (int(bll()->getThldByLine(well, channel)) != value)
                bll()->updateThldByLine(well, channel, uint(qMax(0, value)));
        }
        // Every well's zones are recomputed, whether or not it was cached.
        bll()->updateZonesDroplets(well, true);
    }
}
