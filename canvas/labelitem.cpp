/*
 * Offers a shape's label measurements in a combo box and translates between entry indexes and
 * measurement bits. setAvailable builds the entries in bitEntries order, and bitsForIndex and
 * setChosenBits walk the same table, so all three must skip the same unavailable bits to agree. A
 * change of index, by the user or by code, passes through onCurrentIndexChanged, which updates
 * m_chosen before it emits.
 */
#include "canvas/labelitem.h"

#include "base/i18n.h"
#include "canvas/measuretypes.h"

namespace {
// The measurements with an entry of their own, in entry order.
struct BitEntry
{
    int bit;
    const char *key;
};
const BitEntry bitEntries[] = {
    {BitWidth, nullptr}, // length & width
    {BitRadius, "ids_sheet3"},     {BitDistance, "ids_sheet9"},     {BitAngle, "ids_angle"},
    {BitPosition, "ids_position"}, {BitLength, "ids_sheet5"},       {BitAxes, "ids_labelaxis"},
    {BitArea, "ids_sheet4"},       {BitPerimeter, "ids_perimeter"},
};
} // namespace

LabelItem::LabelItem(QWidget *parent) : QComboBox(parent)
{
    // The hint follows the entries, which change after the first layout.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addItem(QStringLiteral("None"));
    setCurrentIndex(0);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelItem::onCurrentIndexChanged);
}

void LabelItem::setAvailable(int bits)
{
    if (bits == m_available || bits == 0)
        return;
    // Entry 0 stays. Removing the current entry moves the index down and emits while m_available
    // still holds the bits the remaining entries were built from.
    while (count() > 1)
        removeItem(count() - 1);
    addItem(QStringLiteral("All support"));
    m_available = bits;
    for (const BitEntry &e : bitEntries) {
        if (!(bits & e.bit))
            continue;
        addItem(e.key ? i18nText(e.key)
                      : i18nText("ids_sheet5") + QStringLiteral(" & ") + i18nText("ids_width"));
    }
}

int LabelItem::bitsForIndex(int index) const
{
    if (index <= 0)
        return 0; // "None", or no entry at all
    if (index == 1)
        return m_available;
    int k = index - 2;
    // Only available bits use up k: with 168 available (128 + 32 + 8), index 3 gives k = 1, passes
    // 128 and returns 32.
    for (const BitEntry &e : bitEntries)
        if ((m_available & e.bit) && k-- == 0)
            return e.bit;
    return 0;
}

void LabelItem::onCurrentIndexChanged(int index)
{
    m_chosen = bitsForIndex(index);
    emit labelStatesDidChange();
}

void LabelItem::setChosenBits(int bits)
{
    if (bits == m_chosen)
        return;
    m_chosen = bits;
    int index = 0;
    if (bits != 0 && bits == m_available) {
        index = 1;
    } else if (bits != 0) {
        int before = 0;
        index = -1;
        for (const BitEntry &e : bitEntries) {
            if (!(m_available & e.bit))
                continue;
            if (bits & e.bit) {
                index = 2 + before;
                break;
            }
            ++before;
        }
        // Bits of which the type can show none choose nothing.
        if (index < 0)
            index = 0;
    }
    // A new index narrows m_chosen through the slot. An unchanged one emits nothing, so the same
    // narrowing happens here, without labelStatesDidChange.
    if (index != currentIndex())
        setCurrentIndex(index);
    else
        m_chosen = bitsForIndex(index);
}
