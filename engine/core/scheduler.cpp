#include "engine/core/scheduler.h"

#include <algorithm>

namespace engine {

void Subscription::Dispose() {
  if (state_) state_->disposed = true;
}

void SubscriptionSet::Add(Subscription s) {
  // Finished subscriptions are dropped as new ones come, so a set that lives long while its
  // owner starts short timers stays as small as what is still running (amortised: a sweep when
  // the set has doubled since the last one).
  if (items_.size() >= sweepAt_) {
    std::erase_if(items_, [](const Subscription& i) { return i.disposed(); });
    sweepAt_ = std::max<size_t>(kMinSweep, items_.size() * 2);
  }
  items_.push_back(std::move(s));
}

bool SubscriptionSet::Contains(const Subscription& s) const {
  return s.state_ && std::any_of(items_.begin(), items_.end(),
                                 [&](const Subscription& i) { return i.state_ == s.state_; });
}

bool SubscriptionSet::Remove(const Subscription& s) {
  if (!s.state_) return false;
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const Subscription& i) { return i.state_ == s.state_; });
  if (it == items_.end()) return false;
  Subscription taken = *it;
  items_.erase(it);
  taken.Dispose();
  return true;
}

void SubscriptionSet::DisposeAll() {
  auto items = std::move(items_);
  items_.clear();
  for (auto& s : items) s.Dispose();
}

Subscription Scheduler::On(Phase phase, Callback callback, int order) {
  auto state = std::make_shared<Subscription::State>();
  state->callback = std::move(callback);
  Queue& q = queues_[size_t(phase)];
  Entry e{order, state};
  // Keep entries sorted by order; equal orders stay in subscription order.
  auto at = std::upper_bound(q.entries.begin(), q.entries.end(), order,
                             [](int o, const Entry& x) { return o < x.order; });
  if (q.running) {
    // Never shift entries under a running pass: append and sort afterwards.
    q.entries.push_back(std::move(e));
    q.dirty = true;
  } else {
    q.entries.insert(at, std::move(e));
  }
  return Subscription(state);
}

void Scheduler::Run(Phase phase) {
  Queue& q = queues_[size_t(phase)];
  if (q.running) return;  // no re-entrant passes
  q.running = true;
  const size_t n = q.entries.size();
  for (size_t i = 0; i < n; ++i) {
    // Hold the state: the callback may subscribe and grow the vector under us.
    std::shared_ptr<Subscription::State> s = q.entries[i].state;
    if (!s->disposed) s->callback();
  }
  q.running = false;
  // Dropping the callbacks of disposed entries breaks cycles through captured handles.
  std::erase_if(q.entries, [](const Entry& e) {
    if (e.state->disposed) e.state->callback = nullptr;
    return e.state->disposed;
  });
  if (q.dirty) {
    std::stable_sort(q.entries.begin(), q.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    q.dirty = false;
  }
}

Scheduler::~Scheduler() {
  for (Queue& q : queues_)
    for (Entry& e : q.entries) e.state->callback = nullptr;
}

size_t Scheduler::size(Phase phase) const {
  const Queue& q = queues_[size_t(phase)];
  return size_t(std::count_if(q.entries.begin(), q.entries.end(),
                              [](const Entry& e) { return !e.state->disposed; }));
}

}  // namespace engine
