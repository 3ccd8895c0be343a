#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>

// The titled group boxes inside a shown widget, each listed as "<title>" when it is
// clear of its controls or "<title> covered by <class>" when a visible control lies
// over the title.
inline QStringList boxTitles(QWidget *root)
{
    QStringList out;
    for (QGroupBox *box : root->findChildren<QGroupBox *>()) {
        if (box->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        QString entry = box->title();
        for (QWidget *w : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (title.isEmpty() || w->geometry().intersects(title))) {
                entry += QStringLiteral(" covered by ") + w->metaObject()->className();
                break;
            }
        out << entry;
    }
    return out;
}
