/*
 * Lays out the about box from a fixed table of labels and an Ok button, then adds what the table
 * does not hold: the application icon and a paragraph on the console tick's scheduling. That
 * paragraph is composed once, while the box is being built, so a box already open keeps the text
 * it started with.
 */
#include "app/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/menu_ids.h"
#include "console/tick_scheduling.h"
#include "ui/control_table.h"
#include "ui/controls.h"

namespace {
constexpr int kDialogWidth = 170;
// Below the original box, the scheduling the console's tick got.
constexpr int kDialogHeight = 102;
// Starts 5 units below the Ok button, which ends at 41 + 14 = 55, and ends at 60 + 36 = 96, inside
// the height of 102.
constexpr ui::DialogRect kSchedulingRect{7, 60, 156, 36};
constexpr char kVersionLine[] = "Ostrum V1.0";
constexpr char kReleaseDateLine[] = "Released December 2026";
// Where the template leaves room for the application icon, left of the texts.
const ui::DialogRect kIconRect{11, 14, 21, 20};

constexpr ui::ControlRow kControls[] = {
    {ui::ControlKind::Label, ui::kNoId, kVersionLine, {42, 14, 63, 8}},
    {ui::ControlKind::Label, ui::kNoId, kReleaseDateLine, {42, 26, 114, 8}},
    {ui::ControlKind::Button, app::kOkButton, "Ok", {113, 41, 50, 14}},
};
}  // namespace

namespace app {

QString tickSchedulingText() {
    const std::optional<console::TickSchedulingReport> report = console::lastTickScheduling();
    if (!report.has_value()) {
        return QStringLiteral(
            "Console tick: not started yet; it asks for real-time "
            "scheduling when the DMX console opens.");
    }
    return QStringLiteral("Console tick: ") + QString::fromStdString(console::describe(*report));
}

}  // namespace app

app::AboutDialog::AboutDialog(QWidget* parent)
    : FixedLayoutDialog(QStringLiteral("About Ostrum"), kDialogWidth, kDialogHeight, parent) {
    QLabel* icon = ui::addLabel(*this, QString(), kIconRect);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    // The pixmap is asked for at the label's own size, so the label must have been placed first.
    icon->setPixmap(ui::applicationIcon().pixmap(icon->size()));
    icon->setAccessibleName(QStringLiteral("Ostrum"));
    const ui::BuiltControls built = ui::buildControls(*this, kControls);
    auto* ok = built.at<QPushButton>(app::kOkButton);
    ok->setDefault(true);

    // The report's length varies, so the text wraps and starts at the top of its rectangle.
    QLabel* scheduling = ui::addLabel(*this, app::tickSchedulingText(), kSchedulingRect,
                                      Qt::AlignLeft | Qt::AlignTop);
    scheduling->setWordWrap(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
