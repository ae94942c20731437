#include "app/about_dialog.h"

#include <QLabel>

#include "app/menu_ids.h"
#include "ui/controls.h"

namespace {
constexpr int kWidthDu = 170;
constexpr int kHeightDu = 62;
constexpr char kVersionLine[] = "Ostrum V1.0";
constexpr char kReleaseDateLine[] = "Released December 2026";
// Where the template leaves room for the application icon, left of the texts.
const ui::DialogRect kIconRect{11, 14, 21, 20};
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : TemplateDialog(QStringLiteral("About Ostrum"), kWidthDu, kHeightDu, parent) {
    QLabel* icon = ui::addLabel(*this, QString(), kIconRect);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    icon->setPixmap(ui::applicationIcon().pixmap(icon->size()));
    icon->setAccessibleName(QStringLiteral("Ostrum"));
    ui::addLabel(*this, QString::fromLatin1(kVersionLine), {42, 14, 63, 8});
    ui::addLabel(*this, QString::fromLatin1(kReleaseDateLine), {42, 26, 114, 8});

    QPushButton* ok = ui::addButton(*this, app::IDOK, QStringLiteral("Ok"), {113, 41, 50, 14});
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
