#include "app/about_dialog.h"

#include <QPushButton>

#include "app/menu_ids.h"
#include "ui/control_table.h"

namespace {
constexpr int kWidthDu = 170;
constexpr int kHeightDu = 62;
constexpr char kVersionLine[] = "Ostrum V1.0";
constexpr char kReleaseDateLine[] = "Released December 2026";

constexpr ui::ControlRow kControls[] = {
    {ui::ControlKind::Label, ui::kNoId, kVersionLine, {42, 14, 63, 8}},
    {ui::ControlKind::Label, ui::kNoId, kReleaseDateLine, {42, 26, 114, 8}},
    {ui::ControlKind::Button, app::kOkButton, "Ok", {113, 41, 50, 14}},
};
}  // namespace

app::AboutDialog::AboutDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("About Ostrum"), kWidthDu, kHeightDu, parent) {
    const ui::BuiltControls built = ui::buildControls(*this, kControls);
    auto* ok = built.at<QPushButton>(app::kOkButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
