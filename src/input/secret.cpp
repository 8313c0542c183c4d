#include "input/secret.hpp"

#include <new>
#include <utility>

#include <sodium.h>

namespace maze {

namespace {

// Overwrites bytes of a secret in a way the compiler does not optimise away.
void wipe(char* bytes, std::size_t size) {
    sodium_memzero(bytes, size);
}

}  // namespace

SecretText::SecretText(std::size_t capacity) {
    // The guarded allocator needs the library set up; doing it twice is harmless.
    if (capacity == 0 || sodium_init() < 0) {
        throw std::bad_alloc();
    }
    data_ = static_cast<char*>(sodium_malloc(capacity));
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
    capacity_ = capacity;
}

SecretText SecretText::copy_of(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    SecretText copy(text.size());
    for (const char byte : text) {
        copy.push_back(byte);
    }
    return copy;
}

SecretText::~SecretText() {
    release();
}

SecretText::SecretText(SecretText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void SecretText::release() {
    if (data_ != nullptr) {
        sodium_free(data_);  // wipes the whole buffer before giving it back
        data_ = nullptr;
    }
    size_ = capacity_ = 0;
}

bool SecretText::push_back(char byte) {
    if (size_ == capacity_) {
        return false;
    }
    data_[size_++] = byte;
    return true;
}

void SecretText::pop_back() {
    --size_;
    wipe(data_ + size_, 1);
}

void SecretText::clear() {
    if (data_ != nullptr) {
        wipe(data_, size_);
    }
    size_ = 0;
}

bool SecretText::same_as(const SecretText& other) const {
    return size_ == other.size_ && (size_ == 0 || sodium_memcmp(data_, other.data_, size_) == 0);
}

}  // namespace maze
