#pragma once
// Double-buffered messages: a message can be read in the frame it was written and the next,
// then it is dropped. Each reader keeps its own cursor and sees every message once.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine::ecs {

template <class T>
class Messages {
 public:
  void write(T message) { current_.push_back(Entry{std::move(message), next_id_++}); }

  // Drops last frame's messages and makes this frame's the old buffer. Called once per frame.
  void update() {
    std::swap(previous_, current_);
    current_.clear();
  }

  void clear() {
    previous_.clear();
    current_.clear();
  }

  // Number of messages still readable.
  std::size_t size() const { return previous_.size() + current_.size(); }
  bool empty() const { return size() == 0; }
  // Id the next message will get; a reader at this cursor has read everything.
  std::size_t next_id() const { return next_id_; }
  // Oldest id still readable.
  std::size_t oldest_id() const {
    if (!previous_.empty()) return previous_.front().id;
    if (!current_.empty()) return current_.front().id;
    return next_id_;
  }

  // The message with the given id; it must lie in [oldest_id(), next_id()).
  const T& at(std::size_t id) const {
    if (!previous_.empty() && id <= previous_.back().id) return previous_[id - previous_.front().id].value;
    return current_[id - current_.front().id].value;
  }

 private:
  struct Entry {
    T value;
    std::size_t id;
  };
  std::vector<Entry> previous_;
  std::vector<Entry> current_;
  std::size_t next_id_ = 0;
};

// The messages a cursor has not read yet; iterating does not move the cursor by itself.
template <class T>
class MessageRange {
 public:
  class Iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const Messages<T>* m, std::size_t id) : messages_(m), id_(id) {}
    const T& operator*() const { return messages_->at(id_); }
    const T* operator->() const { return &messages_->at(id_); }
    Iterator& operator++() {
      ++id_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++id_;
      return old;
    }
    bool operator==(const Iterator& o) const { return id_ == o.id_; }

   private:
    const Messages<T>* messages_ = nullptr;
    std::size_t id_ = 0;
  };

  MessageRange() = default;
  MessageRange(const Messages<T>* m, std::size_t first, std::size_t last)
      : messages_(m), first_(first), last_(last) {}

  Iterator begin() const { return Iterator(messages_, first_); }
  Iterator end() const { return Iterator(messages_, last_); }
  std::size_t size() const { return last_ - first_; }
  bool empty() const { return first_ == last_; }

 private:
  const Messages<T>* messages_ = nullptr;
  std::size_t first_ = 0;
  std::size_t last_ = 0;
};

// Reads unread messages and moves the cursor past them.
template <class T>
MessageRange<T> read_messages(const Messages<T>& messages, std::size_t& cursor) {
  const std::size_t first = cursor < messages.oldest_id() ? messages.oldest_id() : cursor;
  cursor = messages.next_id();
  return MessageRange<T>(&messages, first, cursor);
}

}  // namespace engine::ecs
