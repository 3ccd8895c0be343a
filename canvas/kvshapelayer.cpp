/*
 * Paints the measurement shapes, keeping those outside the selection in up to two transparent
 * images, below and above the first selected shape, so that a repaint draws only the selection
 * anew. paint() compares shape digests, pointers and painter state with the last record: a match
 * reuses the pictures, shapes appended or leaving the selection are drawn onto the lower one by
 * extend(), and other changes go to build(). With few visible unselected shapes, or without a
 * raster engine, the cache is dropped and the manager draws directly. The threshold is shared by
 * all instances.
 */
#include "canvas/kvshapelayer.h"

#include "canvas/kvmeasuremanager.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <cstring>

namespace {

int g_threshold = 100;

// What a shape of the selection digests to: it is drawn at every paint, so
// nothing else of it matters.
constexpr quint64 kSelected = 1;
// A hidden shape adds nothing to the pictures, so its other changes need not invalidate them.
constexpr quint64 kHidden = 2;

// Yields the exact bit pattern, so that even the smallest change of a value reaches the hash.
quint64 bitsOf(double v)
{
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

int KvShapeLayer::threshold()
{
    return g_threshold;
}

void KvShapeLayer::setThreshold(int shapes)
{
    g_threshold = shapes;
}

bool KvShapeLayer::Key::operator==(const Key &o) const
{
    return transform == o.transform && clip == o.clip && deviceSize == o.deviceSize &&
           dpr == o.dpr && hints == o.hints && offsetX == o.offsetX && offsetY == o.offsetY &&
           zoom == o.zoom && hasView == o.hasView && resolution == o.resolution && unit == o.unit;
}

quint64 KvShapeLayer::digest(const KvShape *s)
{
    if (!s)
        return 0;
    if (s->selected)
        return kSelected;
    if (!s->visible)
        return kHidden;
    // Everything its drawing reads outside the view: the points through their
    // revision, which is unique to the shape, the pen, the label and a text.
    quint64 h = 1469598103934665603ULL;
    // Xor followed by a multiplication makes the result depend on the order of the values; the
    // unsigned overflow wraps.
    auto mix = [&h](quint64 v) {
        h ^= v;
        h *= 1099511628211ULL;
    };
    mix(s->revision());
    mix(quint64(s->type));
    // Two 32-bit values share one word. Going through quint32 keeps a negative int from
    // sign-extending over the upper half.
    mix(quint64(quint32(s->penWidth)) | quint64(quint32(s->penStyle)) << 32);
    mix(quint64(s->penColor.rgba()) | quint64(s->labelColor.rgba()) << 32);
    mix(bitsOf(s->labelOffset.x()));
    mix(bitsOf(s->labelOffset.y()));
    mix(quint64(quint32(s->shownBits)) | quint64(s->locked) << 32);
    if (s->type == ShapeText)
        mix(qHash(s->text()));
    // 0, 1 and 2 are taken by null, selected and hidden shapes, so a hash of 2 becomes 5.
    return h < 3 ? h + 3 : h;
}

void KvShapeLayer::clear()
{
    m_valid = false;
    m_below = QImage();
    m_above = QImage();
    m_shapes.clear();
    m_digests.clear();
}

void KvShapeLayer::paint(QPainter *painter, KvMeasureManager &manager,
                         const QRegion &exposedRegion, const QRect &clip)
{
    if (!painter)
        return;
    // Drawn at every paint beneath the pictures, so neither the key nor the digests need to cover
    // it.
    manager.paintCalibration(painter);
    const QList<KvShape *> shapes = manager.shapes();
    const int n = shapes.size();
    int split = -1;
    int still = 0;
    const KvShape *lastVisible = nullptr;
    // Each shape's digest once a paint: the check, the change and the record share it.
    QVector<quint64> digests(n);
    for (int i = 0; i < n; ++i) {
        const KvShape *s = shapes.at(i);
        digests[i] = digest(s);
        if (!s)
            continue;
        if (s->selected && split < 0)
            split = i;
        if (s->visible) {
            lastVisible = s;
            if (!s->selected)
                ++still;
        }
    }
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = painter->device();
    // With the default threshold, 99 visible unselected shapes are still drawn directly and 100
    // are cached.
    if (still < g_threshold || !engine || engine->type() != QPaintEngine::Raster || !device) {
        clear();
        manager.paintShapes(painter, exposedRegion, 0, n, {});
        return;
    }

    Key key;
    key.transform = painter->worldTransform();
    key.clip = clip;
    key.deviceSize = QSize(device->width(), device->height());
    key.dpr = device->devicePixelRatioF();
    key.hints = int(painter->renderHints());
    key.offsetX = ShapeSpace.offsetX;
    key.offsetY = ShapeSpace.offsetY;
    key.zoom = measureContext.zoom;
    key.hasView = measureContext.hasView;
    key.resolution = measureContext.resolution;
    key.unit = measureContext.unit;

    bool valid = m_valid && key == m_key && split == m_split && n == m_shapes.size();
    // The recorded pointers are only compared, never dereferenced, as a shape may be gone by now.
    // For a visible unselected shape, the revision in the digest tells a new one at the same
    // address apart.
    for (int i = 0; valid && i < n; ++i)
        valid = m_shapes.at(i) == shapes.at(i) && m_digests.at(i) == digests.at(i);
    // Extending needs an unchanged key, because it paints into the existing picture with the
    // recorded transform and clip. m_key must be set before build(), as makePicture() reads it.
    if (!valid && !(key == m_key && extend(painter, manager, split, digests))) {
        m_key = key;
        build(painter, manager, split, digests);
    }

    auto blit = [painter](const QImage &picture) {
        if (picture.isNull())
            return;
        painter->save();
        // The pictures already carry the view transform and the clip, so applying either again
        // would shift or scale them.
        painter->setWorldTransform(QTransform());
        painter->setClipping(false);
        painter->drawImage(QPointF(0, 0), picture);
        painter->restore();
    };
    blit(m_below);
    if (split >= 0)
        manager.paintShapes(painter, exposedRegion, split, n,
                            [](const KvShape *s) { return s->selected; });
    blit(m_above);
    // As paint leaves it: the font of the last shape drawn.
    if (lastVisible)
        painter->setFont(lastVisible->font);
}

bool KvShapeLayer::extend(QPainter *painter, KvMeasureManager &manager, int split,
                          const QVector<quint64> &digests)
{
    // Shapes were added at the end and the selection moved onto them (a shape
    // drawn with a tool, a paste): the shapes that left the selection, then the
    // picture above them, then the new shapes before the selection are drawn onto
    // the picture below, in list order when one shape was selected before.
    const QList<KvShape *> shapes = manager.shapes();
    const int n = shapes.size();
    const int old = m_shapes.size();
    // All checks come before any drawing, so a false return leaves the pictures and the record
    // untouched for build(). Merely clearing the selection also passes: n equals old and split is
    // -1.
    if (!m_valid || m_below.isNull() || n < old || (split >= 0 && split < old))
        return false;
    QList<int> left;
    for (int i = 0; i < old; ++i) {
        const KvShape *s = shapes.at(i);
        if (m_shapes.at(i) != s)
            return false;
        if (m_digests.at(i) == kSelected) {
            if (s && !s->selected)
                left << i;
        } else if (m_digests.at(i) != digests.at(i)) {
            return false;
        }
    }
    // New shapes after the selection would need a picture above it.
    for (int i = split < 0 ? n : split + 1; i < n; ++i)
        if (shapes.at(i) && !shapes.at(i)->selected)
            return false;
    // Example: of 120 shapes the last, row 119, was selected, and a new selected one arrives as
    // row 120. Row 119 is drawn here, the range from 120 to 120 is empty, and split becomes 120.
    QPainter p(&m_below);
    p.setRenderHints(painter->renderHints());
    p.setFont(painter->font());
    p.setWorldTransform(m_key.transform);
    if (!m_key.clip.isNull())
        p.setClipRect(m_key.clip);
    auto notSelected = [](const KvShape *s) { return !s->selected; };
    for (int row : qAsConst(left))
        manager.paintShapes(&p, QRegion(), row, row + 1, notSelected);
    // Merged after the rows that left the selection, which lay beneath it. From then on everything
    // unselected is in the lower picture.
    if (!m_above.isNull()) {
        p.save();
        p.setWorldTransform(QTransform());
        p.setClipping(false);
        p.drawImage(QPointF(0, 0), m_above);
        p.restore();
        m_above = QImage();
    }
    manager.paintShapes(&p, QRegion(), old, split < 0 ? n : split, notSelected);
    p.end();
    m_split = split;
    m_shapes.resize(n);
    for (int i = 0; i < n; ++i)
        m_shapes[i] = shapes.at(i);
    m_digests = digests;
    ++m_extensions;
    return true;
}

void KvShapeLayer::build(QPainter *painter, KvMeasureManager &manager, int split,
                         const QVector<quint64> &digests)
{
    const QList<KvShape *> shapes = manager.shapes();
    const int n = shapes.size();
    m_split = split;
    m_shapes.resize(n);
    for (int i = 0; i < n; ++i)
        m_shapes[i] = shapes.at(i);
    m_digests = digests;
    // With 150 shapes and split 40, rows 0 to 39 go below and 41 to 149 above; further selected
    // rows in the upper range are filtered out. Without a selection everything goes below.
    m_below = makePicture(painter, manager, 0, split < 0 ? n : split);
    m_above = split < 0 ? QImage() : makePicture(painter, manager, split + 1, n);
    m_valid = true;
    ++m_builds;
}

QImage KvShapeLayer::makePicture(QPainter *painter, KvMeasureManager &manager, int first,
                                 int last)
{
    const QList<KvShape *> shapes = manager.shapes();
    bool any = false;
    for (int i = first; i < last && !any; ++i)
        any = shapes.at(i) && shapes.at(i)->visible && !shapes.at(i)->selected;
    // A null picture stands for a range with nothing to draw; blit() skips it, and no full-size
    // image is allocated.
    if (!any)
        return QImage();
    // The image has physical pixels: 800 x 600 at a ratio of 1.5 gives 1200 x 900. Setting the
    // same ratio on it lets the painter keep logical coordinates.
    const QSize size = m_key.deviceSize * m_key.dpr;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(m_key.dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHints(painter->renderHints());
    p.setFont(painter->font());
    p.setWorldTransform(m_key.transform);
    if (!m_key.clip.isNull())
        p.setClipRect(m_key.clip);
    // The picture outlives this paint, so it is not limited to the region exposed now.
    manager.paintShapes(&p, QRegion(), first, last,
                        [](const KvShape *s) { return !s->selected; });
    return picture;
}
