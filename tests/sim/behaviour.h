// How the simulated controller treats the requests of one command: what it answers (the robot's
// own answer, a given result, raw bytes, nothing, a closed or reset connection, a controller that
// stops reading) and how the reply travels
// (late, under another id, cut into several writes, gathered with other replies into one write).
// Values are built from a factory and refined with the chained modifiers, for example
//     Behaviour::result(Json::Value(42)).after(std::chrono::milliseconds(50)).times(1)
// The REST front (RestSim) reads the same values: a result is the reply's JSON body, raw bytes
// replace the whole HTTP response, close and reset drop the connection, silence and stall hold
// it, and withHttpStatus() sets the reply's status line (the line protocol ignores it).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

namespace vexa::test::sim {

struct RecordedRequest;

class Behaviour {
public:
    enum class Kind {
        normal,   // the simulated robot's answer
        result,   // a fixed "result"
        compute,  // a "result" computed by the test's function
        raw,      // raw bytes instead of a reply frame
        silence,  // no answer at all
        close,    // the connection is closed instead of answering
        reset,    // the connection is reset instead of answering
        stall,    // no answer, and the controller stops reading the connection
    };
    enum class IdMode { same, unknown, fixed };

    // The robot's own answer; the default for every command.
    static Behaviour normal();
    // Replies with this "result" (any JSON value; a status object makes a status reply).
    static Behaviour result(const Json::Value& result);
    // Replies with the status {"code": code, "codestr": codestr}.
    static Behaviour status(const std::string& codestr, unsigned code = 0);
    // Replies with what `function` returns for the request; it runs on the I/O thread and must not
    // call back into the simulator.
    static Behaviour compute(std::function<Json::Value(const RecordedRequest&)> function);
    // Writes exactly these bytes instead of a reply frame; no separator is added.
    static Behaviour raw(const std::string& bytes);
    // A frame whose bytes are not JSON, separator included.
    static Behaviour garbage();
    // A line of plain text, not JSON, then the separator: how a controller that does not know a
    // command may answer it, naming no request.
    static Behaviour bareLine(const std::string& text);
    // Records the request and never answers it.
    static Behaviour silence();
    // Closes the connection when the request arrives (after any delay), without answering.
    static Behaviour close();
    // Resets the connection instead: closed with a zero linger time, so the client reads
    // connection_reset and whatever the controller had not sent yet is dropped.
    static Behaviour reset();
    // Records the request, never answers it, and stops reading the connection, as a controller
    // that hangs: what the client writes afterwards waits in the sockets until
    // ControllerSim::resumeReading(). Applies at once, whatever the delay.
    static Behaviour stall();
    // The robot's answer after `delay`; shorthand for normal().after(delay).
    static Behaviour delay(std::chrono::milliseconds delay);
    // The robot's answer under a request id that no request carries; shorthand for
    // normal().withUnknownId().
    static Behaviour unknownId();
    // REST front: replies with this HTTP status and `body` as its JSON body (null: no body);
    // shorthand for result(body).withHttpStatus(status).
    static Behaviour httpStatus(unsigned status, const Json::Value& body = Json::Value());

    // The answer (or the close) happens `delay` after the request arrived. Other requests are
    // answered meanwhile, so replies overtake each other.
    Behaviour after(std::chrono::milliseconds delay) const;
    // The same with a delay drawn afresh for every request, evenly between the two bounds: a
    // controller whose answers take their time and overtake each other.
    Behaviour after(std::chrono::milliseconds shortest, std::chrono::milliseconds longest) const;
    // The reply carries the request's id with its top bit flipped.
    Behaviour withUnknownId() const;
    // The reply carries this id whatever the request's id.
    Behaviour withRequestId(std::uint32_t id) const;
    // Writes the reply in pieces cut at these byte offsets (a negative offset counts from the
    // end, so -2 cuts inside the separator), pausing `gap` between pieces so that they arrive
    // in separate reads.
    Behaviour splitAt(std::vector<long> offsets,
                      std::chrono::milliseconds gap = std::chrono::milliseconds(20)) const;
    // Holds the reply until `count` held replies are waiting on the connection, then writes them
    // all in one write, in the order they were produced.
    Behaviour batched(std::size_t count) const;
    // Writes the reply twice, so the second one finds its request gone.
    Behaviour duplicated() const;
    // Line protocol: the reply carries the request's id and no "result" member at all.
    Behaviour withoutResult() const;
    // Applies to the next `count` requests of the command only; later ones fall back to the
    // default behaviour. A count of 0 means no limit, as without times().
    Behaviour times(std::size_t count) const;
    // REST front: the reply's HTTP status (200 unless set).
    Behaviour withHttpStatus(unsigned status) const;

    Kind kind() const { return kind_; }
    const Json::Value& fixedResult() const { return result_; }
    const std::function<Json::Value(const RecordedRequest&)>& function() const { return function_; }
    const std::string& rawBytes() const { return raw_; }
    // The delay of one reply: the fixed one, or a new draw from the range of after(shortest,
    // longest).
    std::chrono::milliseconds delay() const;
    IdMode idMode() const { return idMode_; }
    std::uint32_t fixedId() const { return fixedId_; }
    const std::vector<long>& splitOffsets() const { return splitOffsets_; }
    std::chrono::milliseconds splitGap() const { return splitGap_; }
    std::size_t batchCount() const { return batchCount_; }
    bool isDuplicated() const { return duplicated_; }
    bool omitsResult() const { return resultOmitted_; }
    // 0 means unlimited.
    std::size_t remainingTimes() const { return times_; }
    // 0 when not set: the front's own status.
    unsigned httpStatusCode() const { return httpStatus_; }

private:
    explicit Behaviour(Kind kind) : kind_(kind) {}

    Kind kind_;
    Json::Value result_;
    std::function<Json::Value(const RecordedRequest&)> function_;
    std::string raw_;
    std::chrono::milliseconds delay_{0};
    std::chrono::milliseconds longestDelay_{0};
    IdMode idMode_ = IdMode::same;
    std::uint32_t fixedId_ = 0;
    std::vector<long> splitOffsets_;
    std::chrono::milliseconds splitGap_{0};
    std::size_t batchCount_ = 0;
    bool duplicated_ = false;
    bool resultOmitted_ = false;
    std::size_t times_ = 0;
    unsigned httpStatus_ = 0;
};

// The behaviour a front applies to one request: the one set for `key`, else the default. Uses are
// counted down; a behaviour whose last use this is goes (the default returns to normal).
Behaviour take_behaviour(std::map<std::string, Behaviour>& behaviours, Behaviour& defaultBehaviour,
                         const std::string& key);

}  // namespace vexa::test::sim
