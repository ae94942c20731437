#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "dmx/driven_interface.h"

namespace docs {

// One window of the program in a state worth showing.
struct GalleryEntry {
    QString name;  // a file name, without extension
    // Builds the window, shows it and drives it to that state. Expects the
    // virtual interface to be plugged in and opened on galleryInterface().
    std::function<std::unique_ptr<QWidget>()> show;
};

// The interface the gallery's windows drive.
dmx::DrivenInterface& galleryInterface();

// Every dialog of the program, each as a technician meets it.
std::vector<GalleryEntry> gallery();

}  // namespace docs
