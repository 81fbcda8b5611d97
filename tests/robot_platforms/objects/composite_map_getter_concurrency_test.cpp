// The composite map getter where the answers, or the cancel, come from other threads than the
// downloading one (as a transport's worker delivers them).
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>

#include "core/line.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/objects/composite_map_getter.h"
#include "vexa/robot_platforms/objects/map_layer.h"

namespace vexa::robot_platforms::objects {
namespace {

namespace lp = features::location_provider;
using robot_platforms::detail::VelmarisAsyncClient;
using vexa::test::FakeAsyncClient;

// Generous: only a getter that missed a notification or a cancel waits this long.
constexpr std::chrono::seconds kGetterConcurrencyWait(20);

class CancelFromElsewhere : public CompositeMapGetter::ProgressCallbackBase {
public:
    // Periods short enough that a missed cancel shows, many enough never to run out.
    CancelFromElsewhere() : ProgressCallbackBase(1000000, 5) {}
    bool isCompositeMapGetterCancelRequested() const override { return cancel; }
    std::atomic<bool> cancel{false};
};

class CompositeMapGetterConcurrencyTest : public testing::Test {
protected:
    ~CompositeMapGetterConcurrencyTest() override {
        for (std::thread& thread : answering_) {
            thread.join();
        }
    }

    // Answers each call of `operation` with `value` from a thread of its own.
    template <class Operation, class T>
    void answerFromAnotherThread(Operation operation, const T& value) {
        client_->on(operation, [this, value](auto&&... args) {
            auto done = std::get<sizeof...(args) - 1>(std::forward_as_tuple(args...));
            const std::lock_guard<std::mutex> lock(mutex_);
            answering_.emplace_back([done, value] { done(boost::system::error_code(), value); });
        });
    }

    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    std::mutex mutex_;
    std::vector<std::thread> answering_;
};

// Every answer arrives on another thread, before or while the getter waits: each is taken.
TEST_F(CompositeMapGetterConcurrencyTest, AnswersFromOtherThreadsAreTaken) {
    lp::BitmapMap grid = lp::BitmapMap::createMap();
    grid.setMapData(0, 0, 1, 1, 1, {5}, 0);
    answerFromAnotherThread(&VelmarisAsyncClient::asyncGetKnownArea, lp::RectangleF(0, 0, 1, 1));
    answerFromAnotherThread(&VelmarisAsyncClient::asyncGetMap, lp::Map(grid));
    answerFromAnotherThread(&VelmarisAsyncClient::asyncGetLines,
                            std::vector<core::Line>{core::Line({0, 0}, {1, 1}, 4)});
    answerFromAnotherThread(&VelmarisAsyncClient::asyncGetHomeDocks,
                            std::vector<core::PoseEntry>(1));
    answerFromAnotherThread(&VelmarisAsyncClient::asyncGetPOIs,
                            std::map<std::string, core::PoseEntry>());
    answerFromAnotherThread(&VelmarisAsyncClient::asyncGetMapKinds, std::vector<lp::MapKind>());

    CompositeMapGetter getter(CompositeMapGetter::argument_t(client_), nullptr);
    const boost::shared_ptr<CompositeMap> map = getter.getCompositeMap();
    ASSERT_TRUE(map);
    std::vector<std::string> usages;
    for (const auto& layer : map->maps()) {
        usages.push_back(layer->getUsage());
    }
    // No feature kinds and a grid where the rectangle areas were asked for: those are left out.
    EXPECT_EQ(usages, (std::vector<std::string>{"explore", "virtual_walls", "virtual_tracks",
                                                "home_dock_pose", "point_of_interest"}));
}

// A cancel raised on another thread ends a wait for an answer that never comes within a period.
TEST_F(CompositeMapGetterConcurrencyTest, ACancelFromAnotherThreadEndsTheWait) {
    std::promise<void> asked;
    std::vector<FakeAsyncClient::Completion<lp::RectangleF>> unanswered;
    client_->on(&VelmarisAsyncClient::asyncGetKnownArea,
                [&](const lp::MapType&, const lp::MapKind&,
                    FakeAsyncClient::Completion<lp::RectangleF> done) {
                    unanswered.push_back(done);
                    asked.set_value();
                });
    CancelFromElsewhere progress;
    CompositeMapGetter getter(CompositeMapGetter::argument_t(client_), &progress);
    std::future<boost::shared_ptr<CompositeMap>> download =
        std::async(std::launch::async, [&getter] { return getter.getCompositeMap(); });

    ASSERT_EQ(asked.get_future().wait_for(kGetterConcurrencyWait), std::future_status::ready);
    progress.cancel = true;
    ASSERT_EQ(download.wait_for(kGetterConcurrencyWait), std::future_status::ready);
    EXPECT_FALSE(download.get());
    ASSERT_EQ(unanswered.size(), 1u);
    unanswered[0](boost::system::error_code(), lp::RectangleF(1, 1, 1, 1));
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
