#pragma once

#include "canvas/kvview.h"

class KvPresentWidget;
class QTabWidget;

// A still image: captured, opened from a file or handed over by the histogram.
// It knows the file it came from, whether it was ever saved, and saves in place
// when its file has a common image suffix.
class KvImageView : public KvView
{
    Q_OBJECT
public:
    KvImageView(bool neverSaved, QTabWidget *parent = nullptr);
    ~KvImageView() override;

    KvPresentWidget *canvas() const { return m_canvas; }
    // Shows the image (the canvas re-creates its image when the size differs).
    void setImage(const QImage &image);
    // Reads an image file (BMP, PNG, JPEG, TIFF) and shows it; filePath := path.
    bool openFile(const QString &path, QString *error = nullptr);
    bool neverSaved() const { return m_neverSaved; }

    void initCanvas(int width, int height, int format) override;
    QString resolutionText() override;
    bool isModified() override;
    void showSdkImage(ZenoImagePtr) override {}
    void showFrame(void *, int, int) override {}
    eViewType viewType() override { return ViewImage; }
    QImage image() override;
    bool canKeepLayers() override;
    QString savePath() override;
    bool save(const QString &path, const bool &withLayer) override;

    // The file the image came from or was last saved to.
    QString filePath;

private:
    KvPresentWidget *m_canvas;
    bool m_neverSaved;
};
