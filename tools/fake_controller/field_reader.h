// Reads a request's fields into it, each under its name, in wire order; bounds and ranges that a
// faulty client could break fail the reader with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/fake_controller/recorded_request.h"
#include "tools/fake_controller/wire_reader.h"

namespace qv::fake_controller {

class FieldReader {
  public:
    FieldReader(WireReader& in, RecordedRequest& request) : in_(in), request_(request) {}

    // The stream, for values read without a name of their own (list items).
    WireReader& in() { return in_; }

    std::int64_t compact(const char* name) { return keep(name, in_.compact()); }
    std::int64_t u8(const char* name) { return keep(name, in_.u8()); }
    std::int64_t u16(const char* name) { return keep(name, in_.u16()); }
    std::int64_t i32(const char* name) { return keep(name, in_.i32()); }
    void text(const char* name);
    void put(const char* name, FieldValue value) {
        request_.fields.push_back({name, std::move(value)});
    }
    void pair(const char* first, const char* second) {
        compact(first);
        compact(second);
    }

    // first and last (compacts) that must lie in 0..maximum with last >= first; answers the
    // count they span, 0 after a failure.
    std::int64_t range(std::int64_t maximum);

    template <class T, class ReadOne>
    void list(const char* name, std::int64_t count, ReadOne readOne) {
        std::vector<T> values;
        for (std::int64_t i = 0; i < count && !in_.failed(); ++i)
            values.push_back(readOne());
        put(name, std::move(values));
    }

    // Whether value lies in 0..maximum; fails the reader, naming what, when not.
    bool bounded(const char* what, std::int64_t value, std::int64_t maximum);

  private:
    std::int64_t keep(const char* name, std::int64_t value) {
        request_.fields.push_back({name, value});
        return value;
    }

    WireReader& in_;
    RecordedRequest& request_;
};

}  // namespace qv::fake_controller
