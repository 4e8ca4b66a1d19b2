// A counted reference to a block of elements: texts, arrays, list nodes and the objects that
// live in them all share blocks through it.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace hsdsp {

// A block never holds more bytes than a signed 32-bit size can say; anything larger, such as a
// length announced by a peer, is refused like a failed allocation.
inline constexpr std::int64_t kMaxBlockBytes = std::numeric_limits<std::int32_t>::max();

template <class T>
class AMem {
  public:
    AMem() = default;
    AMem(const AMem&) = default;
    AMem& operator=(const AMem&) = default;
    AMem(AMem&& other) noexcept
        : block_(std::move(other.block_)), count_(std::exchange(other.count_, 0)) {}
    AMem& operator=(AMem&& other) noexcept {
        Take(other);
        return *this;
    }
    ~AMem() = default;

    // A reference to a derived object shares that object's block.
    template <class U>
    requires(!std::same_as<U, T> && std::convertible_to<U*, T*>) AMem(const AMem<U>& other)
        : block_(other.block_), count_(other.count_) {}

    // Takes the other reference's block over; the other becomes null.
    void Take(AMem& other) noexcept {
        if (&other == this) {
            return;
        }
        block_ = std::move(other.block_);
        count_ = std::exchange(other.count_, 0);
    }

    void Reset() noexcept {
        count_ = 0;
        block_.reset();
    }

    // Refers to a new block of count value-initialised elements (bytes are zero) and yields
    // its data, or null when the block cannot be had; the block held so far is released
    // either way.
    T* Alloc(std::int64_t count) noexcept {
        Reset();
        if (count <= 0 || count > kMaxBlockBytes / static_cast<std::int64_t>(sizeof(T))) {
            return nullptr;
        }
        try {
            auto block = std::make_shared<T[]>(static_cast<std::size_t>(count));
            T* data = block.get();
            block_ = std::shared_ptr<T>(std::move(block), data);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        count_ = static_cast<std::int32_t>(count);
        return block_.get();
    }

    // Refers to a new block of one object of type D built from args, or null.
    template <class D = T, class... Args>
    requires std::convertible_to<D*, T*> D* AllocObject(Args&&... args) noexcept {
        Reset();
        try {
            auto object = std::make_shared<D>(std::forward<Args>(args)...);
            D* data = object.get();
            block_ = std::move(object);
            count_ = 1;
            return data;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // The same block seen as U; the caller knows the block holds U.
    template <class U>
    AMem<U> StaticCast() const noexcept {
        AMem<U> result;
        result.block_ = std::static_pointer_cast<U>(block_);
        result.count_ = count_;
        return result;
    }

    T* GetData() const noexcept { return block_.get(); }
    std::int32_t GetCount() const noexcept { return count_; }
    T* operator->() const noexcept { return block_.get(); }
    explicit operator bool() const noexcept { return block_ != nullptr; }

    friend bool operator==(const AMem& a, const AMem& b) noexcept { return a.block_ == b.block_; }

  private:
    template <class U>
    friend class AMem;

    std::shared_ptr<T> block_;
    std::int32_t count_ = 0;
};

// Byte blocks: text data and I/O buffers.
using AMemB = AMem<char>;

}  // namespace hsdsp
