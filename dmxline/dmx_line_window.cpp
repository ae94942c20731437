/*
 * Shows a virtual interface's line in a window, with controls to pull its cable and to choose its
 * input. refresh() runs on a timer and after a change of either control; it takes one sample from
 * monitor_ and fills the labels and the slot grid from it. The bus decides whether the cable
 * counts as plugged in, so the checkbox is set from it at each refresh. The input box is set from
 * the device just once, during construction.
 */
#include "dmxline/dmx_line_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "dmxline/frame_description.h"
#include "dmxline/slot_grid.h"
#include "sim/virtual_bus.h"
#include "ui/fixed_layout_dialog.h"

namespace dmxline {

namespace {

using InputSource = sim::VirtualDmxInterface::InputSource;

struct InputChoice {
    const char* text;
    InputSource source;
};

// The position in this array is the combo box's index: chooseInput() turns index 1 into
// InputSource::Loopback, and showInputChoice() goes the other way. The box is filled from this
// array, so a new entry needs no other change here.
constexpr std::array kInputChoices{
    InputChoice{"A fixed test universe", InputSource::Fixed},
    InputChoice{"This interface's own output, looped back", InputSource::Loopback},
    InputChoice{"A test pattern: a chase over 32 channels", InputSource::TestPattern},
};

// Fields keep their own width: the style caches a drawn combo box as wide as
// the field is.
QFormLayout* newForm() {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

// Returns the still empty value label, which refresh() fills. It has no parent until its form is
// added to the window's layout; from then on the window owns it. The caption "Interface" is shown
// as "Interface:", while the accessible description goes without the colon.
QLabel* addValueRow(QFormLayout& form, const QString& caption, const QString& objectName) {
    auto* value = new QLabel;
    value->setObjectName(objectName);
    value->setAccessibleDescription(caption);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.addRow(caption + QLatin1Char(':'), value);
    return value;
}

// An empty list gives an empty text, which clears the label.
QString joinedLines(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) {
        joined << QString::fromStdString(line);
    }
    return joined.join(QLatin1Char('\n'));
}

}  // namespace

// device_ copies the pointer before monitor_ takes it by move. Members are initialised in the
// order of their declaration, so device_ must stay declared before monitor_, or it would be left
// null.
DmxLineWindow::DmxLineWindow(std::shared_ptr<sim::VirtualDmxInterface> device, QWidget* parent)
    : QWidget(parent, Qt::Window), device_(device), monitor_(std::move(device)) {
    setWindowTitle(QStringLiteral("DMX Line (virtual interface)"));
    setWindowIcon(ui::applicationIcon());

    auto* layout = new QVBoxLayout(this);
    pluggedIn_ = new QCheckBox(QStringLiteral("Plugged in"));
    pluggedIn_->setObjectName(QStringLiteral("pluggedIn"));
    pluggedIn_->setAccessibleDescription(
        QStringLiteral("Unplugs the virtual interface's cable, or plugs it in again"));
    layout->addWidget(pluggedIn_);

    auto* interfaceForm = newForm();
    mode_ = addValueRow(*interfaceForm, QStringLiteral("Interface"), QStringLiteral("mode"));
    framesPerSecond_ = addValueRow(*interfaceForm, QStringLiteral("Frames per second"),
                                   QStringLiteral("framesPerSecond"));
    frameHeading_ =
        addValueRow(*interfaceForm, QStringLiteral("Last frame"), QStringLiteral("lastFrame"));
    layout->addLayout(interfaceForm);

    grid_ = new SlotGrid;
    grid_->setObjectName(QStringLiteral("slots"));
    layout->addWidget(grid_);

    description_ = new QLabel;
    description_->setObjectName(QStringLiteral("description"));
    description_->setAccessibleName(QStringLiteral("What the last frame says"));
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    description_->setWordWrap(true);
    layout->addWidget(description_);

    // A heading rather than a group box: Fusion draws a group box's frame from
    // an image, and finding the reader for it loads every image-format plugin.
    layout->addWidget(new QLabel(QStringLiteral("DMX input, as the DMX Viewer receives it")));
    auto* inputForm = newForm();
    inputChoice_ = new QComboBox;
    inputChoice_->setObjectName(QStringLiteral("inputChoice"));
    inputChoice_->setAccessibleName(QStringLiteral("Input"));
    for (const InputChoice& choice : kInputChoices) {
        inputChoice_->addItem(QString::fromLatin1(choice.text));
    }
    inputForm->addRow(QStringLiteral("Input:"), inputChoice_);
    inputFigures_ =
        addValueRow(*inputForm, QStringLiteral("Info reply"), QStringLiteral("inputFigures"));
    layout->addLayout(inputForm);
    layout->addStretch();

    // Done before the connections below, so that showing the device's present source does not call
    // chooseInput() and set it again.
    showInputChoice();
    connect(inputChoice_, &QComboBox::currentIndexChanged, this, &DmxLineWindow::chooseInput);
    connect(pluggedIn_, &QCheckBox::toggled, this, &DmxLineWindow::plugIn);
    refreshTimer_.setInterval(kRefreshPeriod);
    connect(&refreshTimer_, &QTimer::timeout, this, &DmxLineWindow::refresh);
    refreshTimer_.start();
    // Fills the window at once instead of after the first timer period; it needs all the widgets
    // above to exist.
    refresh();
}

// A source that is not among kInputChoices leaves the box's selection as it is.
void DmxLineWindow::showInputChoice() {
    const InputSource current = monitor_.device().inputSource();
    for (std::size_t i = 0; i < kInputChoices.size(); ++i) {
        if (kInputChoices[i].source == current) {
            inputChoice_->setCurrentIndex(static_cast<int>(i));
        }
    }
}

void DmxLineWindow::chooseInput(int index) {
    // Qt reports index -1 when a combo box has no selection; the test also guards the array
    // access.
    if (index >= 0 && index < static_cast<int>(kInputChoices.size())) {
        monitor_.device().setInputSource(kInputChoices[static_cast<std::size_t>(index)].source);
        refresh();
    }
}

void DmxLineWindow::plugIn(bool plugged) {
    sim::Bus& bus = sim::Bus::instance();
    // An empty path means that the device is off the bus. Plugging or unplugging happens only
    // where the bus differs from the checkbox, so a device already in the wanted state is left
    // alone.
    const bool onBus = !bus.pathOf(device_).empty();
    if (plugged && !onBus) {
        bus.replug(device_);
    } else if (!plugged && onBus) {
        bus.unplug(device_);
    }
    refresh();
}

void DmxLineWindow::refresh() {
    {
        // Someone else may have pulled or plugged the interface.
        const QSignalBlocker quiet(pluggedIn_);
        // With its signals let through, a change here would call plugIn(), which calls refresh()
        // again from within this one.
        pluggedIn_->setChecked(!sim::Bus::instance().pathOf(device_).empty());
    }
    // One sample serves all the fields below, so that they describe the same moment.
    const LineState state = monitor_.sample(sim::Clock::now());
    mode_->setText(QString::fromStdString(describeMode(state)));
    // Shown with one decimal: 40 appears as "40.0".
    framesPerSecond_->setText(QString::number(state.framesPerSecond, 'f', 1));
    if (state.lastFrame.has_value()) {
        frameHeading_->setText(QStringLiteral("start code %1, %2 slots")
                                   .arg(QString::fromStdString(hexByte(state.lastFrame->startCode)))
                                   .arg(state.lastFrame->dmxSlots.size()));
        grid_->setValues(state.lastFrame->dmxSlots);
    } else {
        frameHeading_->setText(QStringLiteral("none yet"));
        grid_->setValues({});
    }
    description_->setText(joinedLines(state.lastFrameDescription));
    inputFigures_->setText(QString::fromStdString(describeInput(state.input)));
}

}  // namespace dmxline
