/*
 * Fills the capture panel with the capture buttons above the resolution grid; the constructor's
 * init() call reaches initUI() through KvPanel.
 */
#include "panels/kvncapturepanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

KvNCapturePanel::KvNCapturePanel(QWidget *parent) : KvCapturePanel(parent)
{
    init();
}

void KvNCapturePanel::initUI()
{
    auto *content = new QVBoxLayout;
    content->addLayout(makeCaptureButtons());
    content->addLayout(makeResolutionGrid(5));
    setContent(content);
}
