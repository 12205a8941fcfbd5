#include "quorinscaledraw.h"
#include "plotutil.h"

#include <QColor>

QuorinScaleDraw::QuorinScaleDraw(const QFont &labelFont, const QString &labelColor)
    : m_labelFont(labelFont), m_labelColor(labelColor)
{
}

QuorinScaleDraw::~QuorinScaleDraw() = default;

QwtText QuorinScaleDraw::label(double value) const
{
    return styledText(QwtText(QStringLiteral("%1").arg(value)));
}

QwtText QuorinScaleDraw::styledText(const QwtText &text) const
{
    QwtText out(text);
    // A font that sets nothing (the plot's default) stands for the axis' own, in which Qwt
    // then measures and paints the label alike; any other is handed over whole.
    if (m_labelFont.resolve() != 0)
        out.setFont(CorvelDetail::wholeFont(m_labelFont));
    const QColor colour(m_labelColor);
    if (colour.isValid())
        out.setColor(colour);
    return out;
}
