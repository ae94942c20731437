// The watch in the event loop: each interface that comes or goes on the
// virtual bus reaches the program as one signal, oldest first.
#include "ui/interface_watch_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "sim/virtual_interface_watch.h"
#include "tests/support/bus_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

// Each test builds its notifier as a local on this watch, so the notifier is gone before the watch
// it refers to.
class InterfaceWatchNotifierTest : public testing_support::BusTest {
protected:
    sim::VirtualInterfaceWatch watch_;
};

TEST_F(InterfaceWatchNotifierTest, ArrivalsAndRemovalsAreSignalledInOrder) {
    ui::InterfaceWatchNotifier notifier(watch_);
    QStringList heard;
    // Connected with no context object, the lambda runs directly inside the emit, so the list is
    // filled by the time deliverEvents returns.
    QObject::connect(&notifier, &ui::InterfaceWatchNotifier::arrived,
                     [&](const dmx::InterfaceIdentity& id) {
                         heard << QStringLiteral("arrived ") + QString::fromStdString(id.path);
                     });
    QObject::connect(&notifier, &ui::InterfaceWatchNotifier::removed,
                     [&](const dmx::InterfaceIdentity& id) {
                         heard << QStringLiteral("removed ") + QString::fromStdString(id.path);
                     });

    auto device = plugInterface(sim::kKp30ProductId);
    // The path has to be read before the replug, which gives the device another one; the expected
    // list needs both.
    const QString first = QString::fromStdString(bus().pathOf(device));
    const QString second = QString::fromStdString(bus().replug(device));
    // Three events are waiting by now, and this one call has to signal them all.
    notifier.deliverEvents();

    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("arrived ") + first, QStringLiteral("removed ") + first,
                           QStringLiteral("arrived ") + second}));
    heard.clear();
    // Events are consumed by delivery: a second call with nothing new on the bus signals nothing.
    notifier.deliverEvents();
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(InterfaceWatchNotifierTest, TheEventLoopDeliversWhenTheDescriptorWakes) {
    ui::InterfaceWatchNotifier notifier(watch_);
    QSignalSpy removed(&notifier, &ui::InterfaceWatchNotifier::removed);
    auto device = plugInterface(sim::kKp30ProductId);
    bus().unplug(device);
    // On Windows the event handle's wait is a pool thread's, which posts to
    // the loop: more than one pass may go by.
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return removed.count() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<dmx::InterfaceIdentity>().productId, sim::kKp30ProductId);
}

}  // namespace
