/*
 * Builds the Behaviour values that the simulated controller's fronts apply to requests, and picks
 * one per request. Factories set the kind and its payload; each modifier copies the value and
 * changes one field, so a chain never alters the value it started from. delay() makes a fresh draw
 * on every call when a range is set, and take_behaviour() hands out a copy before counting down
 * the stored original.
 */
#include "sim/behaviour.h"

#include <random>
#include <utility>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim {

Behaviour Behaviour::normal() {
    return Behaviour(Kind::normal);
}

Behaviour Behaviour::result(const Json::Value& result) {
    Behaviour behaviour(Kind::result);
    behaviour.result_ = result;
    return behaviour;
}

Behaviour Behaviour::status(const std::string& codestr, unsigned code) {
    return result(detail::status_json(codestr, code));
}

Behaviour Behaviour::compute(std::function<Json::Value(const RecordedRequest&)> function) {
    Behaviour behaviour(Kind::compute);
    behaviour.function_ = std::move(function);
    return behaviour;
}

Behaviour Behaviour::raw(const std::string& bytes) {
    Behaviour behaviour(Kind::raw);
    behaviour.raw_ = bytes;
    return behaviour;
}

Behaviour Behaviour::garbage() {
    // The bytes open like a reply but break off into bytes that are not JSON; the separator added
    // after them makes the client read one complete frame.
    return raw(std::string("{\"request_id\":\x01 not json \xff") + detail::kFrameSeparator);
}

Behaviour Behaviour::bareLine(const std::string& text) {
    return raw(text + detail::kFrameSeparator);
}

Behaviour Behaviour::silence() {
    return Behaviour(Kind::silence);
}

Behaviour Behaviour::close() {
    return Behaviour(Kind::close);
}

Behaviour Behaviour::reset() {
    return Behaviour(Kind::reset);
}

Behaviour Behaviour::stall() {
    return Behaviour(Kind::stall);
}

Behaviour Behaviour::delay(std::chrono::milliseconds delay) {
    // Goes through after(), so the delay lands on a normal behaviour and its other fields keep
    // their defaults.
    return normal().after(delay);
}

Behaviour Behaviour::unknownId() {
    return normal().withUnknownId();
}

Behaviour Behaviour::httpStatus(unsigned status, const Json::Value& body) {
    return result(body).withHttpStatus(status);
}

Behaviour Behaviour::after(std::chrono::milliseconds delay) const {
    Behaviour behaviour = *this;
    behaviour.delay_ = delay;
    return behaviour;
}

Behaviour Behaviour::after(std::chrono::milliseconds shortest,
                           std::chrono::milliseconds longest) const {
    // A range is just the fixed lower bound plus an upper bound; delay() draws only when the upper
    // one is larger.
    Behaviour behaviour = after(shortest);
    behaviour.longestDelay_ = longest;
    return behaviour;
}

std::chrono::milliseconds Behaviour::delay() const {
    // An equal or reversed range, for example after(50ms, 20ms), returns the fixed 50ms and never
    // draws.
    if (longestDelay_ <= delay_) {
        return delay_;
    }
    // Each front draws on its own I/O thread.
    thread_local std::minstd_rand generator{std::random_device{}()};
    // Both bounds are inclusive: after(10ms, 30ms) can give any whole millisecond from 10 to 30.
    std::uniform_int_distribution<long long> draw(delay_.count(), longestDelay_.count());
    return std::chrono::milliseconds(draw(generator));
}

Behaviour Behaviour::withUnknownId() const {
    Behaviour behaviour = *this;
    behaviour.idMode_ = IdMode::unknown;
    return behaviour;
}

Behaviour Behaviour::withRequestId(std::uint32_t id) const {
    Behaviour behaviour = *this;
    behaviour.idMode_ = IdMode::fixed;
    behaviour.fixedId_ = id;
    return behaviour;
}

Behaviour Behaviour::splitAt(std::vector<long> offsets, std::chrono::milliseconds gap) const {
    Behaviour behaviour = *this;
    behaviour.splitOffsets_ = std::move(offsets);
    behaviour.splitGap_ = gap;
    return behaviour;
}

Behaviour Behaviour::batched(std::size_t count) const {
    Behaviour behaviour = *this;
    behaviour.batchCount_ = count;
    return behaviour;
}

Behaviour Behaviour::duplicated() const {
    Behaviour behaviour = *this;
    behaviour.duplicated_ = true;
    return behaviour;
}

Behaviour Behaviour::withoutResult() const {
    Behaviour behaviour = *this;
    behaviour.resultOmitted_ = true;
    return behaviour;
}

Behaviour Behaviour::times(std::size_t count) const {
    Behaviour behaviour = *this;
    behaviour.times_ = count;
    return behaviour;
}

Behaviour Behaviour::withHttpStatus(unsigned status) const {
    Behaviour behaviour = *this;
    behaviour.httpStatus_ = status;
    return behaviour;
}

Behaviour take_behaviour(std::map<std::string, Behaviour>& behaviours, Behaviour& defaultBehaviour,
                         const std::string& key) {
    const auto found = behaviours.find(key);
    Behaviour& source = found == behaviours.end() ? defaultBehaviour : found->second;
    // The copy is taken before the count changes, so the caller gets the behaviour even when this
    // call erases or replaces the source.
    const Behaviour chosen = source;
    const std::size_t left = source.remainingTimes();
    // With times(3), the first request leaves times(2), the second times(1), and the third finds
    // left == 1 and removes the entry. A count of 0 never changes here.
    if (left == 1) {
        if (found == behaviours.end()) {
            // The default cannot be erased, so its last use turns it back into normal().
            defaultBehaviour = Behaviour::normal();
        } else {
            behaviours.erase(found);
        }
    } else if (left > 1) {
        source = source.times(left - 1);
    }
    return chosen;
}

}  // namespace vexa::test::sim
