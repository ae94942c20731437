#include "docs/dialog_gallery.h"

#include "app/about_dialog.h"
#include "app/vantrel_dialog.h"
#include "viewer/dmx_recorder_dialog.h"

namespace docs {

namespace {

// Enough polls for both replies to have been shown once.
constexpr int kViewerPolls = 4;

template <typename Dialog>
std::unique_ptr<QWidget> shown() {
    auto dialog = std::make_unique<Dialog>();
    dialog->show();
    return dialog;
}

std::unique_ptr<QWidget> viewerWithSignal() {
    auto viewer = std::make_unique<CDmxRecorder>();
    viewer->show();
    for (int poll = 0; poll < kViewerPolls; ++poll) {
        viewer->OnTimer();
    }
    return viewer;
}

}  // namespace

std::vector<GalleryEntry> gallery() {
    return {
        {QStringLiteral("main_menu"), shown<CVantrelDlg>},
        {QStringLiteral("about_box"), shown<CAboutDlg>},
        {QStringLiteral("dmx_viewer"), viewerWithSignal},
    };
}

}  // namespace docs
