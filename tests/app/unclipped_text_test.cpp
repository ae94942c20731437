// Every window shows its texts whole at the default font.
#include <QWidget>

#include "dmx/interface_ids.h"
#include "docs/dialog_gallery.h"
#include "docs/text_fit.h"
#include "tests/support/bus_fixture.h"

namespace {

using testing_support::BusTest;

// Opens the gallery's shared interface on a simulated device playing a test pattern, then shows
// each gallery entry and expects its list of clipped texts to be empty.
class UnclippedTextTest : public BusTest {};

TEST_F(UnclippedTextTest, NoWindowClipsAText) {
    auto device = plugInterface(dmx::kKp30ProductId);
    device->setInputSource(sim::VirtualDmxInterface::InputSource::TestPattern);
    ASSERT_TRUE(docs::galleryInterface().open(bus().pathOf(device)).opened());
    for (const docs::GalleryEntry& entry : docs::gallery()) {
        SCOPED_TRACE(entry.name.toStdString());
        const std::unique_ptr<QWidget> window = entry.show();
        // Joined one per line, so a failure prints the clipped texts themselves.
        EXPECT_EQ(docs::clippedTexts(*window).join(QLatin1Char('\n')).toStdString(), "");
    }
    docs::galleryInterface().close();
}

}  // namespace
