#pragma once
// System parameters over messages and removed-component notices.
#include "engine/ecs/message.hpp"
#include "engine/ecs/system_param.hpp"

namespace engine::ecs {

// Reads every message written since this system last read, each once.
template <class T>
class MessageReader {
 public:
  MessageReader(const Messages<T>* messages, std::size_t* cursor) : messages_(messages), cursor_(cursor) {}
  // The unread messages; the cursor moves past them.
  MessageRange<T> read() { return read_messages(*messages_, *cursor_); }
  std::size_t size() const {
    const std::size_t first = *cursor_ < messages_->oldest_id() ? messages_->oldest_id() : *cursor_;
    return messages_->next_id() - first;
  }
  bool is_empty() const { return size() == 0; }
  // Marks everything read without looking.
  void clear() { *cursor_ = messages_->next_id(); }

 private:
  const Messages<T>* messages_;
  std::size_t* cursor_;
};

template <class T>
class MessageWriter {
 public:
  explicit MessageWriter(Messages<T>* messages) : messages_(messages) {}
  void write(T message) { messages_->write(std::move(message)); }

 private:
  Messages<T>* messages_;
};

template <class T>
struct SystemParam<MessageReader<T>> {
  struct State {
    detail::KeptSlot kept;
    std::size_t cursor = 0;
  };
  static State init(World&, SystemMeta& m) {
    m.read_resource(type_id<Messages<T>>(), type_name<Messages<T>>());
    return {};
  }
  static std::string_view missing(State& s, World& w) {
    return detail::kept_slot<Messages<T>>(s.kept, w) ? std::string_view{} : type_name<Messages<T>>();
  }
  static MessageReader<T> fetch(State& s, World& w, SystemTicks) {
    detail::kept_slot<Messages<T>>(s.kept, w);
    return MessageReader<T>(detail::kept_value<const Messages<T>>(s.kept), &s.cursor);
  }
};

template <class T>
struct SystemParam<MessageWriter<T>> {
  using State = detail::KeptSlot;
  static State init(World&, SystemMeta& m) {
    m.write_resource(type_id<Messages<T>>(), type_name<Messages<T>>());
    return {};
  }
  static std::string_view missing(State& s, World& w) {
    return detail::kept_slot<Messages<T>>(s, w) ? std::string_view{} : type_name<Messages<T>>();
  }
  // Writing messages does not mark the resource changed: readers use their cursors.
  static MessageWriter<T> fetch(State& s, World& w, SystemTicks) {
    detail::kept_slot<Messages<T>>(s, w);
    return MessageWriter<T>(detail::kept_value<Messages<T>>(s));
  }
};

// Entities that lost a T (removed or despawned) since this system last read, this frame or last.
template <class T>
class RemovedComponents {
 public:
  RemovedComponents(const Messages<Entity>* log, std::size_t* cursor) : log_(log), cursor_(cursor) {}
  MessageRange<Entity> read() { return read_messages(*log_, *cursor_); }

 private:
  const Messages<Entity>* log_;
  std::size_t* cursor_;
};

template <class T>
struct SystemParam<RemovedComponents<T>> {
  struct State {
    const Messages<Entity>* log = nullptr;
    std::size_t cursor = 0;
  };
  static State init(World& w, SystemMeta& m) {
    m.observe_component(type_id<T>());
    return State{&w.removals(type_id<T>()), 0};
  }
  static RemovedComponents<T> fetch(State& s, World&, SystemTicks) {
    return RemovedComponents<T>(s.log, &s.cursor);
  }
};

}  // namespace engine::ecs
