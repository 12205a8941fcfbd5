// The uncertainty chart: what setData attaches for no, one and several rows, rows whose
// figures are not finite, the percent axis and its labels.
#include "pages/ViewResult/uncertainlyscaledraw.h"
#include "pages/ViewResult/ztuncertainly.h"
#include "messagerecorder.h"
#include "plottest.h"
#include "testmain.h"
#include "textspy.h"

#include <qwt_scale_widget.h>

#include <cmath>
#include <limits>
#include <qwt_symbol.h>

// Tests the uncertainty chart ZtUncertainly by building a plot, passing rows through setData and
// then reading back the curves, markers and axis scale divisions that Qwt holds. Rows come either
// from the business layer's uncertainty curve (rowOf) or are built by hand with only an estimate
// (estimateAt). marksOf sorts the plot's markers into kinds, so the data-driven rows test can
// compare counts instead of positions. The metatype declaration lets QTest carry a vector of rows
// as a data column. The rows test runs every data set on linear and then logarithmic axes, and it
// fails if the recorder caught any warning along the way.
Q_DECLARE_METATYPE(QVector<UncertainlyPlotItem>)

namespace {

// A well of 20000 droplets of the default volume (no document is open) with the given
// positives, as the business layer computes it.
UncertainlyPlotItem rowOf(uint total, uint positive, const char *color)
{
    ResultCalculate calculate;
    return UncertainlyPlotItem{{calculate.uncertaintyCurve(total, positive, 1.0, 999999)}, QString::fromLatin1(color)};
}

// A row with no curve, holding only an estimate at concentration 100 with the given uncertainty.
// percentAxis builds its rows from these, so the y range there can depend only on the estimates.
UncertainlyPlotItem estimateAt(double uncertainty)
{
    UncertainlyPlotItem item;
    item.concentration = 100;
    item.uncertaintyAtConcentration = uncertainty;
    item.color = QStringLiteral("#e42520");
    return item;
}

// Counts of the plot's markers, one per kind that marksOf tells apart.
struct Marks {
    int points = 0;
    int hollow = 0;
    int rangeLines = 0;
    int crosses = 0;
};

// The order of the tests decides the kind. A VLine marker counts as a range line and a Cross as a
// cross before any symbol is looked at. Among the rest, a symbol with a solid brush is a point,
// any other symbol is hollow, and a marker with neither a line nor a symbol is not counted.
Marks marksOf(const QwtPlot &plot)
{
    Marks marks;
    for (QwtPlotMarker *marker : PlotTest::markersOf(plot)) {
        if (marker->lineStyle() == QwtPlotMarker::VLine)
            ++marks.rangeLines;
        else if (marker->lineStyle() == QwtPlotMarker::Cross)
            ++marks.crosses;
        else if (marker->symbol() && marker->symbol()->brush().style() == Qt::SolidPattern)
            ++marks.points;
        else if (marker->symbol())
            ++marks.hollow;
    }
    return marks;
}

// Returns the first marker with the given line style, or null if none has it. For NoLine it also
// needs a symbol whose brush has the given style, because the solid estimate point and the hollow
// reference marker share that line style.
QwtPlotMarker *markerOf(const QwtPlot &plot, QwtPlotMarker::LineStyle style, Qt::BrushStyle symbolBrush = Qt::NoBrush)
{
    for (QwtPlotMarker *marker : PlotTest::markersOf(plot))
        if (marker->lineStyle() == style &&
            (style != QwtPlotMarker::NoLine || (marker->symbol() && marker->symbol()->brush().style() == symbolBrush)))
            return marker;
    return nullptr;
}

} // namespace

class TestUncertaintyChart : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QVector<UncertainlyPlotItem>>("items");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("hollow");
        QTest::addColumn<int>("rangeLines");
        QTest::addColumn<int>("crosses");

        QTest::newRow("no row") << QVector<UncertainlyPlotItem>{} << 0 << 0 << 0 << 0;
        // One row shows every kind of mark: a solid point and a cross at its estimate, a hollow
        // marker at its reference point, and the two vertical lines that oneRowInDetail checks.
        QTest::newRow("one row") << QVector<UncertainlyPlotItem>{rowOf(20000, 4000, "#e42520")} << 1 << 1 << 2 << 1;
        // With two rows, each row keeps only its solid estimate point. The hollow marker, the
        // cross and the range lines are not drawn.
        QTest::newRow("two rows") << QVector<UncertainlyPlotItem>{rowOf(20000, 4000, "#e42520"),
                                                                  rowOf(20000, 9000, "#e42520")}
                                  << 2 << 0 << 0 << 0;
        // A merged row without the population: no droplets, so no detection limit, and no
        // uncertainty at its estimate to mark.
        QTest::newRow("all-zero record") << QVector<UncertainlyPlotItem>{rowOf(0, 0, "#67b32e")} << 0 << 1 << 1 << 0;
        // No positives among 20000: no uncertainty at the estimate either.
        QTest::newRow("no positives") << QVector<UncertainlyPlotItem>{rowOf(20000, 0, "#67b32e")} << 0 << 1 << 2 << 0;
        // Every droplet positive: the estimate is infinite and gets no mark.
        QTest::newRow("every droplet positive")
            << QVector<UncertainlyPlotItem>{rowOf(20000, 20000, "#67b32e")} << 0 << 1 << 2 << 0;
        // The infinite second row drops out, so only the first row's point is left.
        QTest::newRow("every droplet positive, second of two")
            << QVector<UncertainlyPlotItem>{rowOf(20000, 4000, "#e42520"), rowOf(20000, 20000, "#67b32e")} << 1 << 0
            << 0 << 0;
    }

    void rows()
    {
        QFETCH(QVector<UncertainlyPlotItem>, items);
        QFETCH(int, points);
        QFETCH(int, hollow);
        QFETCH(int, rangeLines);
        QFETCH(int, crosses);

        LumaraTest::MessageRecorder log;
        ZtUncertainly plot(12);
        PlotTest::show(plot, QSize(800, 600));
        // The axis mode is set before setData, so the rows are laid out again under each mode and
        // every check below runs once per mode.
        for (bool linear : {true, false}) {
            linear ? plot.setLinearAxis() : plot.setLogAxis();
            plot.setData(items);
            plot.replot();
            // Grabbing paints the widget, so any warning raised while drawing reaches the recorder
            // before the final check.
            plot.grab();

            const QList<QwtPlotCurve *> curves = PlotTest::curvesOf(plot);
            // Only one curve is drawn, whatever the number of rows, and it holds exactly the first
            // row's samples.
            QCOMPARE(curves.size(), items.isEmpty() ? 0 : 1);
            if (!items.isEmpty())
                QCOMPARE(int(curves.first()->dataSize()), items.first().curve.size());
            const Marks marks = marksOf(plot);
            QCOMPARE(marks.points, points);
            QCOMPARE(marks.hollow, hollow);
            QCOMPARE(marks.rangeLines, rangeLines);
            QCOMPARE(marks.crosses, crosses);
            // Rows with zero droplets or an infinite estimate must not place any marker, or either
            // axis bound, at a value that isn't finite.
            for (QwtPlotMarker *marker : PlotTest::markersOf(plot))
                QVERIFY(std::isfinite(marker->xValue()) && std::isfinite(marker->yValue()));
            for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
                const QwtScaleDiv &div = plot.axisScaleDiv(axis);
                QVERIFY(std::isfinite(div.lowerBound()) && std::isfinite(div.upperBound()));
            }
            if (items.isEmpty())
                QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 24.0);
        }
        QVERIFY2(log.warnings().isEmpty(), qPrintable(log.warnings().join(QLatin1Char('\n'))));
    }

    void oneRowInDetail()
    {
        ZtUncertainly plot(12);
        const UncertainlyPlotItem item = rowOf(20000, 4000, "#437e84");
        // More than 100 samples, so comparing the first and the last sample checks the two ends of
        // a real curve and not a single point.
        QVERIFY(item.curve.size() > 100);
        plot.setData({item});

        QwtPlotCurve *curve = PlotTest::curvesOf(plot).first();
        QCOMPARE(curve->sample(0), item.curve.first());
        QCOMPARE(curve->sample(int(curve->dataSize()) - 1), item.curve.last());
        const QPen pen = curve->pen();
        QCOMPARE(pen.widthF(), 2.0);
        QCOMPARE(pen.style(), Qt::SolidLine);
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        QCOMPARE(pen.color().rgb(), QColor(11, 11, 11).rgb());
        // The curve pen is near-black at 80 % opacity, which is an alpha of qRound(204.0) = 204.
        QCOMPARE(pen.color().alpha(), qRound(0.8 * 255));

        QwtPlotMarker *point = markerOf(plot, QwtPlotMarker::NoLine, Qt::SolidPattern);
        QVERIFY(point);
        QCOMPARE(point->value(), QPointF(item.concentration, item.uncertaintyAtConcentration));
        QCOMPARE(point->symbol()->size(), QSize(10, 10));
        QCOMPARE(point->symbol()->brush().color(), QColor("#437e84"));

        // The hollow marker sits at the row's reference point and takes the row colour from its
        // pen, since it has no brush.
        QwtPlotMarker *optimal = markerOf(plot, QwtPlotMarker::NoLine, Qt::NoBrush);
        QVERIFY(optimal);
        QCOMPARE(optimal->value(), QPointF(item.concentrationAtRef, item.uncertaintyAtRef));
        QCOMPARE(optimal->symbol()->size(), QSize(8, 8));
        QCOMPARE(optimal->symbol()->pen().color(), QColor("#437e84"));

        QwtPlotMarker *cross = markerOf(plot, QwtPlotMarker::Cross);
        QVERIFY(cross);
        QCOMPARE(cross->value(), QPointF(item.concentration, item.uncertaintyAtConcentration));
        QCOMPARE(cross->linePen().style(), Qt::DotLine);
        QCOMPARE(cross->linePen().widthF(), 2.0);
        QCOMPARE(cross->linePen().color(), QColor("#437e84"));

        // Collects the x position of each vertical marker in plot order and checks that every one
        // is a grey dashed line of width 2.
        QList<double> limits;
        for (QwtPlotMarker *marker : PlotTest::markersOf(plot)) {
            if (marker->lineStyle() != QwtPlotMarker::VLine)
                continue;
            limits.append(marker->xValue());
            QCOMPARE(marker->linePen().style(), Qt::DashLine);
            QCOMPARE(marker->linePen().color(), QColor(QStringLiteral("gray")));
            QCOMPARE(marker->linePen().widthF(), 2.0);
        }
        // The upper concentration comes first and the detection limit second.
        QCOMPARE(limits, (QList<double>{item.upperConcentration, item.detectionLimit}));
    }

    // Each case pairs the largest estimate with the expected upper bound of the y axis; the lower
    // bound stays 0 in every case. For example, 20 gives 44 and 45 gives 64.
    void percentAxis_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("upper");
        QTest::newRow("15") << 15.0 << 24.0;
        QTest::newRow("20") << 20.0 << 44.0;
        QTest::newRow("45") << 45.0 << 64.0;
        QTest::newRow("60") << 60.0 << 80.0;
    }

    // The largest estimate of all rows decides, wherever it stands.
    void percentAxis()
    {
        QFETCH(double, largest);
        QFETCH(double, upper);
        ZtUncertainly plot(12);
        // The largest estimate sits between smaller ones, so the axis has to take the maximum over
        // all rows and not the first or the last.
        plot.setData({estimateAt(3), estimateAt(largest), estimateAt(10)});
        plot.replot();
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), upper);
    }

    void percentLabels_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QColor>("colour");
        // The pixel size handed to the constructor sets the label font size, and the two cases
        // expect different label colours.
        QTest::newRow("unscaled") << 12 << QColor(85, 85, 85);
        QTest::newRow("scaled") << 16 << QColor(51, 51, 51);
    }

    void percentLabels()
    {
        QFETCH(int, pixelSize);
        QFETCH(QColor, colour);
        ZtUncertainly plot(pixelSize);
        const auto *draw = dynamic_cast<const UncertainlyScaleDraw *>(plot.axisScaleDraw(QwtPlot::yLeft));
        QVERIFY(draw);
        const QwtText label = draw->label(12.5);
        // 12.5 reads as 12%, so the value is not rounded half up before it is shown.
        QCOMPARE(label.text(), QStringLiteral("12%"));
        QCOMPARE(label.font().pixelSize(), pixelSize);
        QCOMPARE(label.font().family(), QStringLiteral("Roboto"));
        QCOMPARE(label.color(), colour);
        QCOMPARE(draw->label(40).text(), QStringLiteral("40%"));
    }

    void estimateOnScreen()
    {
        ZtUncertainly plot(12);
        PlotTest::show(plot, QSize(800, 600));
        plot.setLinearAxis();
        const UncertainlyPlotItem first = rowOf(20000, 4000, "#e42520");
        const UncertainlyPlotItem second = rowOf(20000, 9000, "#67b32e");
        plot.setData({first, second});
        plot.replot();
        const QImage image = plot.grab().toImage();
        // At least 9 pixels in the row's colour must lie near each estimate's screen position. The
        // second row's point has to show even though only the first row's curve is drawn.
        QVERIFY(PlotTest::countNear(image, PlotTest::pixelOf(plot, first.concentration, first.uncertaintyAtConcentration),
                                    QColor("#e42520"), 2) >= 9);
        QVERIFY(PlotTest::countNear(image, PlotTest::pixelOf(plot, second.concentration, second.uncertaintyAtConcentration),
                                    QColor("#67b32e"), 2) >= 9);
        // Every label and title reads whole.
        for (QwtPlot::Axis axis : {QwtPlot::xBottom, QwtPlot::yLeft})
            QCOMPARE(TextSpy::cutTexts(plot.axisWidget(axis)), QStringList());
    }
};

LUMARA_TEST_GUI_MAIN(TestUncertaintyChart)
#include "tst_uncertaintychart.moc"
