// The labels under and beside the plots of the histogram and 1D pages read whole at both
// scale factors, for one well (droplet indices on the x axis) and for three (well names): no
// label is painted wider than the clip it is painted under.
#include "channelplotstest.h"

#include "plots/Histogram/histogram.h"
#include "plots/Histogram/zetanhistogramplot.h"
#include "plots/OneDotPlot/plot1ddot.h"
#include "plots/OneDotPlot/zetan1plot.h"
#include "shell/appresources.h"
#include "shell/startup.h"

#include "testmain.h"
#include "textspy.h"

#include <qwt_scale_widget.h>

using namespace ChannelPlotsTest;
using Rows = QList<int>;

class TestAxisLabels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { uiScaleFactor = 1.0; }
    void labelsWhole_data();
    void labelsWhole();
};

void TestAxisLabels::initTestCase()
{
    initAppResources();
    // The program's family at a desktop's usual size, which is not the axes' own.
    loadApplicationFonts();
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
}

void TestAxisLabels::labelsWhole_data()
{
    QTest::addColumn<bool>("histogram");
    QTest::addColumn<Rows>("wellRows");
    QTest::addColumn<double>("scale");
    for (double scale : {1.0, 1.5}) {
        const QByteArray at = ", scale " + QByteArray::number(scale);
        QTest::newRow("1D, one well" + at) << false << Rows{0} << scale;
        QTest::newRow("1D, three wells" + at) << false << Rows{0, 1, 2} << scale;
        QTest::newRow("histogram, one well" + at) << true << Rows{0} << scale;
    }
}

void TestAxisLabels::labelsWhole()
{
    QFETCH(bool, histogram);
    QFETCH(Rows, wellRows);
    QFETCH(double, scale);
    uiScaleFactor = scale;
    wellAxisRanges.clear();
    QVERIFY(load(rampDocument({2400, 1800, 2400})));
    ThumbnailModel thumbs;
    std::unique_ptr<Histogram> histogramPage(histogram ? new Histogram(&thumbs) : nullptr);
    std::unique_ptr<Plot1DDot> oneDotPage(histogram ? nullptr : new Plot1DDot(&thumbs));
    ChannelPlotPage *page = histogram ? static_cast<ChannelPlotPage *>(histogramPage.get()) : oneDotPage.get();
    page->resize(int(1600 * scale), int(1000 * scale));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    emit SignalTransfer::getInstance()->updateWellComplete();
    isIndividualMode = 1;
    choose(page, wellRows, {0, 1, 2});
    QCoreApplication::processEvents();

    const int plots = 3;
    for (int i = 0; i < plots; ++i) {
        QwtPlot *plot = histogram ? static_cast<QwtPlot *>(histogramPage->plot(i)) : oneDotPage->plot(i);
        QVERIFY(plot->isVisible());
        for (QwtPlot::Axis axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
            const QVector<TextSpy::DrawnText> texts = TextSpy::textsOf(plot->axisWidget(axis));
            QCOMPARE(TextSpy::cutTexts(texts), QStringList());
            // The ticks and the title, or the three well names under a blank title.
            QVERIFY(TextSpy::textCount(texts) >= (axis == QwtPlot::xBottom && wellRows.size() > 1 ? 3 : 4));
        }
    }
}

LUMARA_TEST_GUI_MAIN(TestAxisLabels)
#include "tst_axislabels.moc"
