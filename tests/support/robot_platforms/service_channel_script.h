// The controller's side of a command service (the diagnosis channel, the customer-log service)
// for tests over a FakeAsyncClient: answers each command of the service's operation from a script
// and records the commands in call order as "command {compact request}". Both services answer
// with the same envelope.
//
//     ServiceChannelScript channel(*client, &VelmarisAsyncClient::asyncDiagnosisRequest);
//     channel.reply("topic/subscribe", parse_json(R"({"result":"success","response":{...}})"));
//     channel.fail("subscription/read", velmaris::make_error_code(velmaris::operation_fail));
//     ... run the code under test ...
//     EXPECT_EQ(channel.take(), (std::vector<std::string>{"topic/subscribe {...}", ...}));
//
// Replies queued for a command are used one per call, in order; a command without a queued reply
// gets the success envelope without "response". Commands may arrive on several threads.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>
#include <boost/system/error_code.hpp>

#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"

namespace vexa::test {

class ServiceChannelScript {
public:
    typedef void (FakeAsyncClient::VelmarisAsyncClient::*Operation)(
        const std::string&, const Json::Value&, FakeAsyncClient::Completion<Json::Value>);

    ServiceChannelScript(FakeAsyncClient& client, Operation operation) {
        client.on(operation, [this](const std::string& command, const Json::Value& request,
                                    FakeAsyncClient::Completion<Json::Value> done) {
            const Step step = next_(command, request);
            if (step.stall) {
                return;
            }
            done(step.code, step.reply);
        });
    }

    // The next call of `command` completes with this envelope.
    void reply(const std::string& command, const Json::Value& envelope) {
        push_(command, Step{envelope, boost::system::error_code(), false});
    }
    // The next call of `command` completes with the transport failure `code`.
    void fail(const std::string& command, const boost::system::error_code& code) {
        push_(command, Step{Json::Value(), code, false});
    }
    // The next call of `command` never completes.
    void stall(const std::string& command) {
        push_(command, Step{Json::Value(), boost::system::error_code(), true});
    }

    // The envelopes of the channel.
    static Json::Value success(const Json::Value& response) {
        Json::Value envelope = success();
        envelope["response"] = response;
        return envelope;
    }
    static Json::Value success() {
        Json::Value envelope(Json::objectValue);
        envelope["result"] = "success";
        return envelope;
    }
    static Json::Value error(const std::string& code, const std::string& message) {
        Json::Value envelope(Json::objectValue);
        envelope["result"] = "error";
        envelope["error"]["code"] = code;
        envelope["error"]["message"] = message;
        return envelope;
    }

    // The commands since the last take.
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(commands_, {});
    }

private:
    struct Step {
        Json::Value reply;
        boost::system::error_code code;
        bool stall;
    };

    void push_(const std::string& command, Step step) {
        const std::lock_guard<std::mutex> lock(mutex_);
        script_[command].push_back(std::move(step));
    }

    Step next_(const std::string& command, const Json::Value& request) {
        const std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(command + " " + compact(request));
        std::deque<Step>& queued = script_[command];
        if (queued.empty()) {
            return Step{success(), boost::system::error_code(), false};
        }
        Step step = std::move(queued.front());
        queued.pop_front();
        return step;
    }

    std::mutex mutex_;
    std::map<std::string, std::deque<Step>> script_;
    std::vector<std::string> commands_;
};

}  // namespace vexa::test
