#pragma once
// Records every text a widget paints: the string, the font it was painted in, the run of its
// advance along the baseline and the clip it was painted under. A text wider than its clip
// reads cut ("100(" for "1000"), whatever the text was measured with beforehand.
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTextItem>
#include <QVector>
#include <QWidget>

namespace TextSpy {

struct DrawnText {
    QString text;
    QFont font;
    QRectF advance; // baseline run, ascent to descent, in the painter's logical coordinates
    QRectF clip;    // the clip's bounds in the same coordinates; null when unclipped

    // Half a pixel of slack for the rounding of a rectangle that Qt lays out in reals.
    bool cut() const
    {
        return !clip.isNull() && (advance.left() < clip.left() - 0.5 || advance.right() > clip.right() + 0.5);
    }
};

class Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // Shapes are not looked at (the base class's polygon overloads call each other).
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        DrawnText drawn;
        drawn.text = item.text();
        drawn.font = item.font();
        drawn.advance = QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        if (painter() && painter()->hasClipping())
            drawn.clip = painter()->clipBoundingRect();
        texts.append(drawn);
    }
    Type type() const override { return QPaintEngine::User; }

    QVector<DrawnText> texts;
};

// A paint device of the screen's resolution that hands everything to the engine.
class Device : public QPaintDevice {
public:
    explicit Device(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QVector<DrawnText> &texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int dpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
        const int dpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / dpiX);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / dpiY);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return dpiY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable Engine m_engine;
};

// Everything the widget (and its children) paints, as text.
inline QVector<DrawnText> textsOf(QWidget *widget)
{
    Device device(widget->size());
    widget->render(&device);
    return device.texts();
}

// The texts painted cut, each with where it runs and where it is clipped; empty when every
// text reads whole.
inline QStringList cutTexts(const QVector<DrawnText> &texts)
{
    QStringList cut;
    for (const DrawnText &t : texts) {
        if (t.cut())
            cut << QStringLiteral("\"%1\" runs %2..%3, clipped to %4..%5")
                       .arg(t.text)
                       .arg(t.advance.left())
                       .arg(t.advance.right())
                       .arg(t.clip.left())
                       .arg(t.clip.right());
    }
    return cut;
}

inline QStringList cutTexts(QWidget *widget)
{
    return cutTexts(textsOf(widget));
}

// How many of the texts are not blank.
inline int textCount(const QVector<DrawnText> &texts)
{
    int n = 0;
    for (const DrawnText &t : texts)
        n += t.text.trimmed().isEmpty() ? 0 : 1;
    return n;
}

} // namespace TextSpy
