#include "tests/support/test_ticks.h"

#include <QCoreApplication>
#include <algorithm>

namespace testing_support {

struct TestTicks::Board {
    std::vector<ui::TickSource*> sources;  // oldest first, only those alive

    ui::TickSource* last() const { return sources.empty() ? nullptr : sources.back(); }
};

namespace {

class TestTickSource : public ui::TickSource {
public:
    explicit TestTickSource(std::shared_ptr<TestTicks::Board> board) : board_(std::move(board)) {
        board_->sources.push_back(this);
    }
    ~TestTickSource() override { std::erase(board_->sources, this); }

    void start(std::chrono::milliseconds period) override {
        period_ = period;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    std::chrono::milliseconds period() const override { return period_; }

    // As a window timer does, it does not tick while its previous tick is
    // still running (a message box shown from inside the tick, say).
    bool fireIfActive() {
        if (!active_ || inTick_) {
            return false;
        }
        inTick_ = true;
        fire();
        inTick_ = false;
        return true;
    }

private:
    std::shared_ptr<TestTicks::Board> board_;
    std::chrono::milliseconds period_{0};
    bool active_ = false;
    bool inTick_ = false;
};

}  // namespace

TestTicks::TestTicks() : board_(std::make_shared<Board>()) {}
TestTicks::~TestTicks() = default;

ui::TickSourceMaker TestTicks::maker() const {
    return [board = board_]() -> std::unique_ptr<ui::TickSource> {
        return std::make_unique<TestTickSource>(board);
    };
}

int TestTicks::fire(int times) const {
    int delivered = 0;
    for (int i = 0; i < times; ++i) {
        // Looked up afresh each time: a tick may close the dialog.
        auto* source = static_cast<TestTickSource*>(board_->last());
        if (source != nullptr && source->fireIfActive()) {
            ++delivered;
        }
        // What the event loop does after a timer's tick: the calls the tick
        // queued run now.
        QCoreApplication::sendPostedEvents();
    }
    return delivered;
}

bool TestTicks::running() const {
    const ui::TickSource* source = board_->last();
    return source != nullptr && source->isActive();
}

std::chrono::milliseconds TestTicks::period() const {
    const ui::TickSource* source = board_->last();
    return source != nullptr ? source->period() : std::chrono::milliseconds{0};
}

}  // namespace testing_support
