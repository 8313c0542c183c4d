#pragma once

#include <cstddef>
#include <string_view>

namespace maze {

// Text that may be a secret (a typed line, a password), kept in guarded
// memory: locked out of swap and core dumps where the platform allows,
// fenced by pages that fault on any access past its end, and wiped when it
// goes. Its capacity is fixed when it is made, so its bytes are never
// copied into a larger buffer and left behind.
class SecretText {
public:
    // Holds nothing and can hold nothing.
    SecretText() = default;
    // Room for capacity bytes; throws std::bad_alloc when there is none.
    explicit SecretText(std::size_t capacity);
    // A copy of text, in a buffer just large enough.
    static SecretText copy_of(std::string_view text);
    ~SecretText();
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    // False, and nothing added, when full.
    bool push_back(char byte);
    // Removes the last byte, wiping it; the text must not be empty.
    void pop_back();
    char back() const { return data_[size_ - 1]; }
    // Wipes the whole text.
    void clear();
    // A plain comparison, for text that is no secret.
    bool operator==(std::string_view text) const { return view() == text; }
    // Byte for byte, in a time that does not depend on where they differ.
    bool same_as(const SecretText& other) const;

private:
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace maze
