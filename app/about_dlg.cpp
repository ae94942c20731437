/*
 * Lays out a fixed-size about box of two text labels and an Ok button that closes it with the
 * accepted result.
 */
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kWidthDu = 170;
constexpr int kHeightDu = 62;
constexpr char kVersionLine[] = "Ostrum V1.0";
constexpr char kReleaseDateLine[] = "Released December 2026";
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : TemplateDialog(QStringLiteral("About Ostrum"), kWidthDu, kHeightDu, parent) {
    // The dialog is the parent of the labels and the button, so Qt deletes them together with it.
    auto* version = new QLabel(QString::fromLatin1(kVersionLine), this);
    version->setGeometry(toPixels({42, 14, 63, 8}));
    auto* releaseDate = new QLabel(QString::fromLatin1(kReleaseDateLine), this);
    releaseDate->setGeometry(toPixels({42, 26, 114, 8}));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    place(ok, ostrum::IDOK, {113, 41, 50, 14});
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
