/*
 * Shows the pen styles as icons without text; the order of the file names fixes which index means
 * which style.
 */
#include "canvas/penstyleitem.h"

#include <QIcon>

PenStyleItem::PenStyleItem(int style, QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(64, 16));
    for (const char *name :
         {"line_solid", "line_dashed", "line_dotted", "line_dash_dot", "line_dash_dot_dot"})
        addItem(QIcon(QStringLiteral(":/images/") + QLatin1String(name) + QStringLiteral(".png")),
                QString());
    // Connected after the filling, so that adding entries emits nothing.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PenStyleItem::penStyleDidChange);
    setCurrentIndex(style);
}
