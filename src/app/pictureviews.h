#pragma once

class Picture;
class QLabel;
class QObject;
class QPixmap;
class QWidget;

namespace Ui {
class TVelbrantMainForm;
}

// The open image and covert image views: one screen pixel per picture pixel, or scaled to fit their scroll box.
class PictureViews
{
public:
    PictureViews(Ui::TVelbrantMainForm& ui, const QWidget& window);

    // The view shows the picture's own words: it must be shown the new picture before the old one's words are freed.
    void ShowWords(QLabel* view, const Picture& picture);
    // Moved to a screen of another density, the views keep their pixels.
    void MatchToScreen();
    void SetFit(bool fit);
    // A view's scroll box was resized.
    void ViewportResized(const QObject* viewport);

private:
    void Show(QLabel* view, QPixmap pixmap);
    void Fit(QLabel* view);

    Ui::TVelbrantMainForm& ui;
    const QWidget& m_window;
    bool m_fit = false; // the views scale to their scroll box; 1:1 otherwise
};
