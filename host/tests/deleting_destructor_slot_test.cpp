// The operator base's slot where the host's compiler keeps the deleting destructor: it must
// destroy the instance, and free it only when bit 0 of the flags is set, as MSVC's does.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "CHOP_CPlusPlusBase.h"

namespace qv::host {
namespace {

int destroyed = 0;
int freed = 0;

class CountedChop final : public TD::CHOP_CPlusPlusBase {
  public:
    ~CountedChop() override { ++destroyed; }
    void execute(TD::CHOP_Output*, const TD::OP_Inputs*, void*) override {}

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void* operator new(std::size_t, void* place) { return place; }
    static void operator delete(void* p) {
        ++freed;
        ::operator delete(p);
    }

    using TD::CHOP_CPlusPlusBase::scalarDeletingDestructor;
};

TEST(DeletingDestructorSlot, DestroysAndFreesOnlyWhenAsked) {
    struct Case {
        unsigned int flags;
        int freed;
    };
    for (const Case c : {Case{1u, 1}, Case{0u, 0}, Case{3u, 1}}) {
        SCOPED_TRACE(c.flags);
        destroyed = freed = 0;
        alignas(CountedChop) unsigned char storage[sizeof(CountedChop)];
        CountedChop* chop = c.freed ? new CountedChop() : new (storage) CountedChop();
        const auto address = reinterpret_cast<std::uintptr_t>(chop);

        void* answered = chop->scalarDeletingDestructor(c.flags);

        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(answered), address);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(freed, c.freed);
    }
}

}  // namespace
}  // namespace qv::host
