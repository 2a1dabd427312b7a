#include "app/pictureviews.h"

#include "imaging/picture.h"
#include "ui_VelbrantMainForm.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>

namespace {

// The picture's own words as the pixmap of a view, without a copy: a 24-megapixel copy and its fresh pages cost more
// than decoding the file. Qt draws RGB32 as opaque and reads its top byte as 0xFF whatever it holds. The pixmap
// points into the picture, so a view must be given its new pixmap before the old picture's words are freed.
QPixmap ViewOfWords(const Picture& picture)
{
    if (picture.IsEmpty())
        return {};
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.Words().data()), picture.Width(),
                                     picture.Height(), qsizetype(picture.Width()) * 4, QImage::Format_RGB32));
}

} // namespace

PictureViews::PictureViews(Ui::TVelbrantMainForm& ui, const QWidget& window) : ui(ui), m_window(window) {}

void PictureViews::ShowWords(QLabel* view, const Picture& picture)
{
    Show(view, ViewOfWords(picture));
}

void PictureViews::Show(QLabel* view, QPixmap pixmap)
{
    // One pixel of the screen per pixel of the picture, also where Qt scales the window to a dense screen: the
    // carrier bits are single pixels, and a scaled view would smear them.
    pixmap.setDevicePixelRatio(m_window.devicePixelRatioF());
    view->setPixmap(pixmap);
    view->adjustSize();
    Fit(view);
}

void PictureViews::MatchToScreen()
{
    for (QLabel* view : {ui.OpenImage, ui.CovertImage}) {
        if (!view->pixmap().isNull() && view->pixmap().devicePixelRatio() != m_window.devicePixelRatioF())
            Show(view, view->pixmap());
    }
}

void PictureViews::SetFit(bool fit)
{
    m_fit = fit;
    for (QToolButton* button : {ui.OpenImageFit, ui.CovertImageFit})
        button->setChecked(fit);
    for (QToolButton* button : {ui.OpenImageActualSize, ui.CovertImageActualSize})
        button->setChecked(!fit);
    Fit(ui.OpenImage);
    Fit(ui.CovertImage);
}

void PictureViews::ViewportResized(const QObject* viewport)
{
    if (!m_fit)
        return;
    if (viewport == ui.OpenImageScrollbox->viewport())
        Fit(ui.OpenImage);
    else if (viewport == ui.CovertImageScrollbox->viewport())
        Fit(ui.CovertImage);
}

void PictureViews::Fit(QLabel* view)
{
    // The label keeps the whole pixmap in both modes; Fit only paints it scaled into a smaller label.
    const QScrollArea* area = view == ui.OpenImage ? ui.OpenImageScrollbox : ui.CovertImageScrollbox;
    if (!m_fit || view->pixmap().isNull()) {
        view->setScaledContents(false);
        view->adjustSize();
        return;
    }
    const QSize natural = view->pixmap().deviceIndependentSize().toSize();
    const QSize fitted = natural.scaled(area->viewport()->size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    view->setScaledContents(true);
    view->resize(fitted);
}
