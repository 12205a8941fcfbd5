// Every tick label and axis title of every plot reads whole: no text is painted wider than the
// clip it is painted under, whatever font the scale draw was given (the default font, or one
// of family and size only).
#include "testmain.h"

#include "plottest.h"
#include "quorin1dplot.h"
#include "quorin2dplot.h"
#include "quorinconcentplot.h"
#include "quorinhistogramplot.h"
#include "quorinuncertainlycurveplot.h"
#include "textspy.h"

#include <functional>
#include <memory>
#include <qwt_scale_widget.h>

using Build = std::function<QwtBasic *()>;
// Registers the factory type so QTest rows can carry it; each row's plot is then built inside
// labelsWhole, after the application font has been set.
Q_DECLARE_METATYPE(Build)

namespace {

// A 1D plot of `wells` wells of `n` droplets each, laid out as the 1D page lays them out.
QwtBasic *oneDimensional(int wells, int n, const QFont *labelFont)
{
    auto *plot = new Quorin1DPlot;
    // A null font leaves the scale draw's default font; otherwise the bottom axis gets a font of
    // family and size only, like `sized`.
    if (labelFont)
        plot->SetQwtPlotAxisDraw(QwtPlot::xBottom, *labelFont, QStringLiteral("#333333"));
    QVector<QPolygonF> lines;
    QVector<QPointF> points;
    // Each well covers n x-units, from w * n to (w + 1) * n, with its threshold flat at 12000.
    // Every 7th index gets a point whose y cycles through 5000, 13000 and 21000 by i % 3; for
    // example, i = 7 gives 7 % 3 = 1, so y is 13000.
    for (int w = 0; w < wells; ++w) {
        lines.append(PlotTest::flatLine(w * n, (w + 1) * n, 12000));
        for (int i = 0; i < n; i += 7)
            points.append(QPointF(w * n + i, 5000 + (i % 3) * 8000));
    }
    plot->Set1DThresholdDottedLineDraw(QStringLiteral("#0024d9"), 1.8);
    plot->Set1DThresholdDottedLineValue(lines);
    plot->SetPlot1DPoints(points);
    // Only the one-well plot gets a readable bottom title; with several wells the title is a
    // single space.
    plot->SetTitleName(QwtPlot::xBottom, wells == 1 ? QStringLiteral("Droplet Index") : QStringLiteral(" "));
    if (wells == 1) {
        plot->Clear1DAxisDiv();
        // With one well the axis runs a thirtieth past the last droplet: n = 3000 gives 0 to 3100,
        // and n = 12000 gives 0 to 12400.
        plot->setAxisScale(QwtPlot::xBottom, 0, n + n / 30);
    } else {
        // One name for each of the three well spans.
        plot->Set1DXAxisDivInfo({QStringLiteral("A1"), QStringLiteral("B12"), QStringLiteral("H10")},
                                QStringLiteral("#888888"), 2.0);
    }
    return plot;
}

} // namespace

class TestAxisLabels : public QObject {
    Q_OBJECT
private slots:
    void labelsWhole_data();
    void labelsWhole();
};

void TestAxisLabels::labelsWhole_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QSize>("size");
    // fewestXLabels is the smallest number of painted bottom-axis texts that proves the check saw
    // the labels; appPointSize is the application font set before the plot is built.
    QTest::addColumn<int>("fewestXLabels");
    QTest::addColumn<int>("appPointSize");

    // Static, so the lambdas use it without a capture and it still exists when a row's build runs
    // later in labelsWhole.
    static const QFont sized = [] {
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(16);
        return font;
    }();
    // The program's font is the desktop's size of its own family: a point smaller or larger
    // than the axes' own font.
    for (int appPointSize : {9, 11})
    for (const QSize &size : {QSize(600, 450), QSize(900, 675)}) {
        const QByteArray at = QByteArray::number(size.width()) + ", " + QByteArray::number(appPointSize) + " pt";
        // Rows with one well expect at least 4 bottom labels; rows with three wells expect 3, as
        // do the other plots.
        QTest::newRow("1D, one well, " + at) << Build([] { return oneDimensional(1, 3000, nullptr); }) << size << 4 << appPointSize;
        QTest::newRow("1D, one well, sized font, " + at)
            << Build([] { return oneDimensional(1, 12000, &sized); }) << size << 4 << appPointSize;
        QTest::newRow("1D, three wells, " + at) << Build([] { return oneDimensional(3, 2000, nullptr); }) << size << 3 << appPointSize;
        QTest::newRow("histogram, " + at) << Build([] {
            auto *plot = new QuorinHistogramPlot;
            QVector<uint> values;
            for (uint i = 0; i < 3000; ++i)
                values.append(4000 + (i * 37) % 18000);
            plot->SetHistogramData(QStringLiteral("#009944"), 200, 25000, values);
            return static_cast<QwtBasic *>(plot);
        }) << size << 3 << appPointSize;
        QTest::newRow("2D, " + at) << Build([] {
            auto *plot = new Quorin2DPlot;
            QVector<QPointF> points;
            for (int i = 0; i < 500; ++i)
                points.append(QPointF(3000 + (i * 53) % 21000, 2000 + (i * 97) % 19000));
            plot->AppendPlot2DPoints(points, QStringLiteral("#ff0014"), 3);
            return static_cast<QwtBasic *>(plot);
        }) << size << 3 << appPointSize;
        QTest::newRow("concentration, " + at) << Build([] {
            auto *plot = new QuorinConcentPlot;
            QList<QPair<uint, StructConcentData>> entries;
            for (uint i = 1; i <= 6; ++i)
                entries.append({i, {100.0 * i, 300.0 * i, 200.0 * i}});
            plot->SetConcentPointsValue(QStringLiteral("#ff0014"), 2, 9, entries);
            return static_cast<QwtBasic *>(plot);
        }) << size << 3 << appPointSize;
        QTest::newRow("uncertainty, " + at) << Build([] {
            auto *plot = new QuorinUncertainlyCurvePlot;
            // This row's left axis is given the default QFont, which is the other font case the
            // test covers.
            plot->SetQwtPlotAxisDraw(QwtPlot::yLeft, QFont(), QStringLiteral("#333333"));
            QList<QPointF> curve;
            for (int i = 1; i <= 40; ++i)
                curve.append(QPointF(i * 500.0, 100.0 / i));
            plot->SetUncertainlyCurveStyle(QStringLiteral("#0024d9"), 3);
            plot->SetUncertainlyCurvePoints(curve);
            return static_cast<QwtBasic *>(plot);
        }) << size << 3 << appPointSize;
    }
}

void TestAxisLabels::labelsWhole()
{
    QFETCH(Build, build);
    QFETCH(QSize, size);
    QFETCH(int, fewestXLabels);
    QFETCH(int, appPointSize);
    QFont appFont;
    appFont.setFamily(QStringLiteral("Roboto"));
    appFont.setPointSize(appPointSize);
    // The font is set before build() so the plot and its scale widgets are created under it.
    QApplication::setFont(appFont);
    // The plot is owned here and deleted at the end of each row.
    std::unique_ptr<QwtBasic> plot(build());
    PlotTest::show(*plot, size);

    for (QwtPlot::Axis axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        const QVector<TextSpy::DrawnText> texts = TextSpy::textsOf(plot->axisWidget(axis));
        // An empty list means no painted text on this axis was reported cut by its clip.
        QCOMPARE(TextSpy::cutTexts(texts), QStringList());
        // The check saw the labels: a plot whose axis paints nothing proves nothing.
        QVERIFY(TextSpy::textCount(texts) >= (axis == QwtPlot::xBottom ? fewestXLabels : 3));
    }
}

LUMARA_TEST_GUI_MAIN(TestAxisLabels)
#include "tst_axislabels.moc"
