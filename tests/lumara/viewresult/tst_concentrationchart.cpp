// The concentration chart as the page and the export drive it: what setData attaches, the
// bottom scale and its labels, the y range and its restoration, values the statistics could
// not give, and where a bar lands on screen.
#include "pages/ViewResult/chartgeometry.h"
#include "pages/ViewResult/concentrationscaledraw.h"
#include "pages/ViewResult/ztconcentration.h"
#include "messagerecorder.h"
#include "plottest.h"
#include "testmain.h"
#include "textspy.h"

#include <qwt_scale_widget.h>

#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <limits>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

Q_DECLARE_METATYPE(QVector<ConcentrationGroup>)

namespace {

// Stands for the concentration and bounds of a target positive in every droplet, which the
// statistics cannot give as a finite value.
const double inf = std::numeric_limits<double>::infinity();
// Stands for an upper bound the statistics could not compute; the "upper bound not a number" rows
// put it only in the upper bound.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Builds a bar from its fields in declaration order, so arguments are id, concentration, lower,
// upper and colour; the colour is kept as text so boxOfColour can compare it with a box's brush.
ConcentrationPoint point(uint id, double c, double lower, double upper, const char *color)
{
    return ConcentrationPoint{id, c, lower, upper, QString::fromLatin1(color)};
}

// Three rows with one, two and three populations, every bar in a colour of its own.
QVector<ConcentrationGroup> threeRows()
{
    // Six bars in all, whose largest upper bound is 1100 (C3's second bar); C3's third bar has a
    // negative lower bound of -3, which the log axis cannot show.
    return {
        {QStringLiteral("A1"), {point(1, 500, 400, 600, "#e42520")}},
        {QStringLiteral("B2"), {point(1, 800, 700, 900, "#67b32e"), point(2, 300, 250, 350, "#e8a400")}},
        {QStringLiteral("C3"),
         {point(1, 100, 50, 150, "#437e84"), point(2, 1000, 900, 1100, "#720065"),
          point(3, 20, -3, 40, "#2b4b9b")}},
    };
}

QList<double> ticks(const QwtScaleDiv &div, QwtScaleDiv::TickType type)
{
    return div.ticks(type);
}

// The tests tell a bar's box from its whiskers and dividers by its solid fill, which layout checks
// every box has.
QList<QwtPlotCurve *> boxesOf(const QwtPlot &plot)
{
    QList<QwtPlotCurve *> boxes;
    for (QwtPlotCurve *curve : PlotTest::curvesOf(plot))
        if (curve->brush().style() == Qt::SolidPattern)
            boxes.append(curve);
    return boxes;
}

// The tests give every bar a distinct colour, so the first match is the one bar; nullptr means no
// box was drawn for that colour, which unusableValues reads as the bar being skipped.
QwtPlotCurve *boxOfColour(const QwtPlot &plot, const QString &colour)
{
    for (QwtPlotCurve *box : boxesOf(plot))
        if (box->brush().color() == QColor(colour))
            return box;
    return nullptr;
}

// The curve reports its size as size_t while sample() takes an int, hence the cast.
QVector<QPointF> samplesOf(const QwtPlotCurve *curve)
{
    QVector<QPointF> out;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        out.append(curve->sample(int(i)));
    return out;
}

bool finiteDiv(const QwtScaleDiv &div)
{
    return std::isfinite(div.lowerBound()) && std::isfinite(div.upperBound());
}

} // namespace

class TestConcentrationChart : public QObject {
    Q_OBJECT
private slots:
    // Every layout check runs once on a linear and once on a logarithmic y axis.
    void layout_data()
    {
        QTest::addColumn<bool>("linear");
        QTest::newRow("linear") << true;
        QTest::newRow("log") << false;
    }

    void layout()
    {
        QFETCH(bool, linear);
        ZtConcentration plot;
        PlotTest::show(plot, QSize(900, 600));
        // The stored size differs from the shown 900 by 600, so the bar geometry checked below can
        // only match if the chart uses the stored size.
        plot.setPlotSize(1280, 981);
        linear ? plot.setLinearAxis() : plot.setLogAxis();
        const QVector<ConcentrationGroup> rows = threeRows();
        plot.setData(rows, QStringLiteral("A1"));
        plot.replot();

        // Three rows, each 200 units wide, end at 600; the scale runs one unit past that to 601.
        // Medium ticks mark the group boundaries and major ticks the group centres that carry the
        // labels.
        const QwtScaleDiv &x = plot.axisScaleDiv(QwtPlot::xBottom);
        QCOMPARE(x.lowerBound(), 0.0);
        QCOMPARE(x.upperBound(), 601.0);
        QCOMPARE(ticks(x, QwtScaleDiv::MediumTick), (QList<double>{0, 200, 400, 600}));
        QCOMPARE(ticks(x, QwtScaleDiv::MajorTick), (QList<double>{100, 300, 500}));
        QVERIFY(ticks(x, QwtScaleDiv::MinorTick).isEmpty());

        const auto *draw = dynamic_cast<const ConcentrationScaleDraw *>(plot.axisScaleDraw(QwtPlot::xBottom));
        QVERIFY(draw);
        const QMap<int, QString> labels{{100, QStringLiteral("A1")}, {300, QStringLiteral("B2")}, {500, QStringLiteral("C3")}};
        QCOMPARE(draw->labels(), labels);
        // 300.9 still yields B2, so a label is found for a value just past its tick; 200, a
        // boundary, has no label.
        QCOMPARE(draw->label(300.9).text(), QStringLiteral("B2"));
        QVERIFY(draw->label(200).text().isEmpty());
        // Boundary ticks are drawn with length 0; the boundaries show as the grey dividers checked
        // at the end.
        QCOMPARE(draw->tickLength(QwtScaleDiv::MajorTick), 16.0);
        QCOMPARE(draw->tickLength(QwtScaleDiv::MediumTick), 0.0);

        // Largest upper bound 1100.
        const QwtScaleDiv &y = plot.axisScaleDiv(QwtPlot::yLeft);
        // Worked from the largest upper bound 1100: linear gives 0 to 1100 × 1.3 = 1430, log gives
        // 0.001 to 1100 × 2 = 2200.
        QCOMPARE(y.lowerBound(), linear ? 0.0 : 0.001);
        QVERIFY(qFuzzyCompare(y.upperBound(), linear ? 1430.0 : 2200.0));
        // storedYMaximum is the value the double-click later restores, so it must equal the
        // laid-out top.
        QCOMPARE(plot.storedYMaximum(), y.upperBound());

        // Whiskers, box and dividers, laid out for the stored size rather than the widget's.
        const int halfWidth = ChartGeometry::halfWidth(601, 1280);
        const double halfHeight = ChartGeometry::halfHeight(y.upperBound() - y.lowerBound(), 981);
        QList<QwtPlotCurve *> curves = PlotTest::curvesOf(plot);
        // Three curves per bar for six bars, plus two dividers between three rows.
        QCOMPARE(curves.size(), 6 * 3 + 2);
        // k walks the plot's curves in the order setData attaches them: upper whisker, lower
        // whisker and box for each bar, row by row, and the dividers last; reordering the
        // attachment would break these comparisons.
        int k = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const int n = rows[i].points.size();
            for (int j = 0; j < n; ++j) {
                const ConcentrationPoint &p = rows[i].points[j];
                const ChartGeometry::BarCurves bar = ChartGeometry::barCurves(
                    ChartGeometry::barX(i, j, n), p.concentration, p.lower, p.upper, halfWidth, halfHeight);
                QCOMPARE(samplesOf(curves[k++]), bar.upperWhisker);
                QCOMPARE(samplesOf(curves[k++]), bar.lowerWhisker);
                QwtPlotCurve *box = curves[k++];
                QCOMPARE(samplesOf(box), bar.box);
                QCOMPARE(box->brush().color(), QColor(p.color));
                QCOMPARE(box->brush().style(), Qt::SolidPattern);
            }
        }
        for (QwtPlotCurve *curve : curves) {
            QCOMPARE(curve->style(), QwtPlotCurve::Lines);
            QVERIFY(curve->testRenderHint(QwtPlotItem::RenderAntialiased));
        }
        // A log scale cannot map 0, so on the log axis the dividers start at a tiny positive value
        // instead.
        const double bottom = linear ? 0.0 : std::pow(3.0, -300.0);
        // The dividers stand at x 200 and 400, between the three groups, and reach the top of the
        // y range.
        for (int i = 1; i <= 2; ++i) {
            QwtPlotCurve *divider = curves[k++];
            QCOMPARE(divider->pen().color(), QColor(200, 200, 200));
            QCOMPARE(samplesOf(divider), (QVector<QPointF>{{200.0 * i, bottom}, {200.0 * i, y.upperBound()}}));
        }
    }

    // A new setData replaces every bar and leaves what the base owns (its grid) alone.
    void replacesOnlyItsOwnItems()
    {
        ZtConcentration plot;
        plot.SetPlotGrid(true, true, QPen(Qt::gray));
        plot.setPlotSize(900, 600);
        plot.setLinearAxis();
        plot.setData(threeRows(), QStringLiteral("A1"));
        // The second call has one row and one bar: two whiskers and a box, and no divider.
        plot.setData({{QStringLiteral("only"), {point(1, 5, 4, 6, "#e42520")}}}, QStringLiteral("only"));
        // Only the new bar's three curves remain, while the grid set through the base stays
        // single.
        QCOMPARE(PlotTest::curvesOf(plot).size(), 3);
        QCOMPARE(plot.itemList(QwtPlotItem::Rtti_PlotGrid).size(), 1);
    }

    void doubleClickRestoresTheRange()
    {
        ZtConcentration plot;
        PlotTest::show(plot, QSize(900, 600));
        plot.setPlotSize(900, 600);
        plot.setLinearAxis();
        plot.setData(threeRows(), QStringLiteral("A1"));
        plot.replot();
        const double top = plot.storedYMaximum();

        const QPoint centre = plot.canvas()->rect().center();
        // Three wheel notches of 120 each zoom the y axis in, lowering its top below the stored
        // maximum.
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(centre, plot.canvas()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(plot.canvas(), &wheel);
        }
        plot.replot();
        QVERIFY(plot.axisScaleDiv(QwtPlot::yLeft).upperBound() < top);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 601.0); // the x axis does not zoom

        QSignalSpy clicked(&plot, &QwtBasic::axisYLeftDoubleClicked);
        // The double-click lands three pixels from the plot's left edge, half-way down, where the
        // left axis lies.
        QTest::mouseDClick(&plot, Qt::LeftButton, Qt::NoModifier, QPoint(3, plot.height() / 2));
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), top);
        QCOMPARE(clicked.count(), 1);
        // The signal's second argument carries the restored top, the stored maximum read before
        // zooming.
        QCOMPARE(clicked.first().at(1).toDouble(), top);
    }

    // Rows without bars, sizes never laid out and values the statistics could not give: no
    // crash, finite axes, nothing logged, and every other bar in its own slot.
    void unusableValues_data()
    {
        QTest::addColumn<QVector<ConcentrationGroup>>("rows");
        QTest::addColumn<int>("plotSize");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<int>("curves");
        QTest::addColumn<double>("yUpper");

        // With no rows there are no curves and the y axis falls back to 0 to 1.
        QTest::newRow("no row") << QVector<ConcentrationGroup>{} << 600 << true << 0 << 1.0;
        QTest::newRow("no row, log") << QVector<ConcentrationGroup>{} << 600 << false << 0 << 1.0;
        // A plot size of 0 still lays out all 20 curves and the usual 1100 × 1.3 = 1430 top.
        QTest::newRow("plot never laid out") << threeRows() << 0 << true << 20 << 1430.0;
        // All bounds 0 still draw the bar's three curves, with the y top falling back to 1.
        QTest::newRow("every bound 0")
            << QVector<ConcentrationGroup>{{QStringLiteral("empty"), {point(1, 0, 0, 0, "#e42520")}}} << 600 << true << 3
            << 1.0;
        // The infinite bar is dropped, leaving three bars of three curves and one divider between
        // A1 and B2; the y top comes from the largest finite upper bound, 750: 750 × 1.3 = 975
        // linear, 750 × 2 = 1500 log.
        const QVector<ConcentrationGroup> saturated{
            {QStringLiteral("A1"),
             {point(1, 500, 400, 600, "#e42520"), point(2, inf, inf, inf, "#67b32e"), point(3, 300, 200, 400, "#e8a400")}},
            {QStringLiteral("B2"), {point(1, 700, 650, 750, "#437e84")}}};
        // Two whiskers and a box for each of three bars, one divider.
        QTest::newRow("every droplet positive") << saturated << 600 << true << 10 << 975.0;
        QTest::newRow("every droplet positive, log") << saturated << 600 << false << 10 << 1500.0;
        // The first bar gives three curves and the second two, with no divider for a single row;
        // the top follows the second bar's concentration 2000 in place of its missing upper bound:
        // 2000 × 1.3 = 2600 linear, 2000 × 2 = 4000 log.
        const QVector<ConcentrationGroup> nearSaturation{
            {QStringLiteral("A1"), {point(1, 500, 400, 600, "#e42520"), point(2, 2000, 1500, notANumber, "#67b32e")}}};
        // The bar without an upper bound keeps its lower whisker and box; its box is in range.
        QTest::newRow("upper bound not a number") << nearSaturation << 600 << true << 5 << 2600.0;
        QTest::newRow("upper bound not a number, log") << nearSaturation << 600 << false << 5 << 4000.0;
    }

    void unusableValues()
    {
        QFETCH(QVector<ConcentrationGroup>, rows);
        QFETCH(int, plotSize);
        QFETCH(bool, linear);
        QFETCH(int, curves);
        QFETCH(double, yUpper);

        LumaraTest::MessageRecorder log;
        ZtConcentration plot;
        PlotTest::show(plot, QSize(900, 600));
        plot.setPlotSize(plotSize, plotSize);
        linear ? plot.setLinearAxis() : plot.setLogAxis();
        // With no rows there is no first label, so an empty selection is passed.
        plot.setData(rows, rows.isEmpty() ? QString() : rows.first().label);
        plot.replot();
        // replot alone does not paint, and grabbing paints every item, so drawing unusable values
        // is exercised too.
        plot.grab(); // draws every item

        QVERIFY(finiteDiv(plot.axisScaleDiv(QwtPlot::xBottom)));
        QVERIFY(finiteDiv(plot.axisScaleDiv(QwtPlot::yLeft)));
        QVERIFY(qFuzzyCompare(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), yUpper));
        QCOMPARE(plot.storedYMaximum(), plot.axisScaleDiv(QwtPlot::yLeft).upperBound());
        QCOMPARE(PlotTest::curvesOf(plot).size(), curves);
        for (QwtPlotCurve *curve : PlotTest::curvesOf(plot))
            for (const QPointF &p : samplesOf(curve))
                QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        // On failure the recorded warnings are printed, one per line.
        QVERIFY2(log.warnings().isEmpty(), qPrintable(log.warnings().join(QLatin1Char('\n'))));

        if (rows.isEmpty()) {
            // An empty chart keeps a nonzero x span of 0 to 1 with no labelled ticks.
            QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.0);
            QVERIFY(plot.axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick).isEmpty());
            const auto *draw = dynamic_cast<const ConcentrationScaleDraw *>(plot.axisScaleDraw(QwtPlot::xBottom));
            QVERIFY(draw && draw->labels().isEmpty());
        }
        // A bar is drawn exactly when its concentration is finite, centred on its own slot.
        for (int i = 0; i < rows.size(); ++i) {
            const int n = rows[i].points.size();
            for (int j = 0; j < n; ++j) {
                const ConcentrationPoint &p = rows[i].points[j];
                QwtPlotCurve *box = boxOfColour(plot, p.color);
                QCOMPARE(box != nullptr, std::isfinite(p.concentration));
                if (!box)
                    continue;
                const QVector<QPointF> s = samplesOf(box);
                // The first two samples are the box's corners, so their midpoint is the bar's
                // centre; a skipped bar leaves the later bars in their own slots, not shifted.
                QCOMPARE((s[0].x() + s[1].x()) / 2, double(ChartGeometry::barX(i, j, n)));
            }
        }
    }

    // The box of a bar shows in its population's colour where its concentration is.
    void boxOnScreen_data()
    {
        QTest::addColumn<bool>("linear");
        QTest::newRow("linear") << true;
        QTest::newRow("log") << false;
    }

    void boxOnScreen()
    {
        QFETCH(bool, linear);
        ZtConcentration plot;
        PlotTest::show(plot, QSize(800, 600));
        // With the stored size equal to the widget's, pixelOf maps data coordinates to the pixels
        // the bars are drawn at.
        plot.setPlotSize(plot.width(), plot.height());
        linear ? plot.setLinearAxis() : plot.setLogAxis();
        plot.setData({{QStringLiteral("A1"), {point(1, 500, 300, 700, "#e42520")}},
                      {QStringLiteral("B2"), {point(1, 50, 20, 90, "#67b32e"), point(2, 400, 350, 450, "#437e84")}}},
                     QStringLiteral("A1"));
        plot.replot();
        const QImage image = plot.grab().toImage();
        // B2's group spans 200 to 400: 266 is its first bar's slot and 332 its second's, while 100
        // is the centre of A1's group, where its only bar sits.
        QVERIFY(PlotTest::near(image.pixel(PlotTest::pixelOf(plot, 266, 50)), QColor("#67b32e")));
        // On a log axis a box of 10 px in linear units is only a sliver at large values.
        if (linear) {
            QVERIFY(PlotTest::near(image.pixel(PlotTest::pixelOf(plot, 100, 500)), QColor("#e42520")));
            QVERIFY(PlotTest::near(image.pixel(PlotTest::pixelOf(plot, 332, 400)), QColor("#437e84")));
        }
        // Between the whiskers, off the box: plain background.
        QVERIFY(PlotTest::near(image.pixel(PlotTest::pixelOf(plot, 266, 50) + QPoint(30, 0)), Qt::white));
    }

    // A label too long for its group shrinks until it fits, and all labels share its font.
    void longLabelShrinks()
    {
        ZtConcentration plot;
        PlotTest::show(plot, QSize(600, 400));
        plot.setPlotSize(600, 400);
        plot.setLinearAxis();
        const QString longest = QStringLiteral("a rather long sample name_Merge");
        QVector<ConcentrationGroup> rows;
        for (int i = 0; i < 4; ++i)
            rows.append({i == 2 ? longest : QStringLiteral("S%1").arg(i), {point(1, 10, 5, 15, "#e42520")}});
        plot.setData(rows, longest);
        const auto *draw = dynamic_cast<const ConcentrationScaleDraw *>(plot.axisScaleDraw(QwtPlot::xBottom));
        QVERIFY(draw);
        // The first group's short label reads the shared font, showing that the long label's
        // shrinking applies to every label.
        const QFont font = draw->label(100).font();
        QCOMPARE(font.family(), QStringLiteral("Roboto"));
        QVERIFY(font.pixelSize() < 20);
        QCOMPARE(draw->label(500).font().pixelSize(), font.pixelSize());
        // Four groups share the plot's width, so each label gets a quarter of it.
        const int perGroup = plot.width() / 4;
        // Either the font has shrunk to its 10-pixel floor, or the longest label plus a 10-pixel
        // margin fits its group.
        QVERIFY(font.pixelSize() == 10 || QFontMetrics(font).horizontalAdvance(longest) + 10 <= perGroup);
        // Every label and title reads whole.
        for (QwtPlot::Axis axis : {QwtPlot::xBottom, QwtPlot::yLeft})
            QCOMPARE(TextSpy::cutTexts(plot.axisWidget(axis)), QStringList());
    }
};

LUMARA_TEST_GUI_MAIN(TestConcentrationChart)
#include "tst_concentrationchart.moc"
