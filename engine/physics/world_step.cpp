// One physics step: the simulation, then which collider pairs touch and the callbacks for them.
#include <algorithm>

#include "engine/core/scene.h"
#include "engine/physics/world_internal.h"

namespace engine::detail {

namespace {

struct Found {
  Touch touch;
  ColliderEntry* ea = nullptr;
  ColliderEntry* eb = nullptr;
  float minDistance = 1e30f;
  bool pushed = false;               // the solver pushed the two apart
  std::vector<ContactPoint> points;  // as a sees them
  Vec3 impulse{0, 0, 0};             // on a
};

struct Event {
  enum Kind { Enter, Stay, Exit } kind;
  Touch touch;
  std::vector<ContactPoint> points;
  Vec3 impulse{0, 0, 0};
  Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
};

}  // namespace

void WorldImpl::StepOnce(float dt) {
  Sync();
  for (auto& owned : bodies)
    if (owned->body) owned->preStepVelocity = FromBt(owned->body->getLinearVelocity());
  world.stepSimulation(dt, 0, dt);
  ++steps;
  WriteBack();

  // Pairs touching now. Points of one pair mostly come together (one manifold each); the rare
  // pair spread over several manifolds is merged after sorting.
  std::vector<Found> found;
  found.reserve(size_t(dispatcher.getNumManifolds()));
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      ColliderEntry* e0 = ResolveObject(m->getBody0(), p.m_index0);
      ColliderEntry* e1 = ResolveObject(m->getBody1(), p.m_index1);
      if (!e0 || !e1 || e0 == e1) continue;
      const bool swap = e0->collider->instanceId() > e1->collider->instanceId();
      ColliderEntry* ea = swap ? e1 : e0;
      ColliderEntry* eb = swap ? e0 : e1;
      const uint64_t a = ea->collider->instanceId(), b = eb->collider->instanceId();
      if (found.empty() || found.back().touch.a != a || found.back().touch.b != b) {
        found.emplace_back();
        Found& f = found.back();
        f.touch.a = a;
        f.touch.b = b;
        f.touch.trigger = ea->trigger || eb->trigger;
        f.ea = ea;
        f.eb = eb;
      }
      Found& f = found.back();
      f.minDistance = std::min(f.minDistance, float(p.getDistance()));
      if (!f.touch.trigger) {
        // Bullet's normal points from body1 towards body0.
        Vec3 normal = FromBt(p.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
        ContactPoint cp;
        cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        cp.normal = normal;
        cp.separation = p.getDistance();
        f.points.push_back(cp);
        f.impulse += normal * float(p.getAppliedImpulse());
        f.pushed |= p.getAppliedImpulse() > 0;
      }
    }
    // Bullet keeps old points of pairs that nothing pushes apart, so a trigger pair's points are
    // dropped after every step and found afresh by the next one.
    if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()) m->clearManifold();
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.touch < y.touch; });
  size_t kept = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    if (kept && !(found[kept - 1].touch < found[i].touch)) {
      Found& into = found[kept - 1];
      into.minDistance = std::min(into.minDistance, found[i].minDistance);
      into.points.insert(into.points.end(), found[i].points.begin(), found[i].points.end());
      into.impulse += found[i].impulse;
      into.pushed |= found[i].pushed;
      continue;
    }
    if (kept != i) found[kept] = std::move(found[i]);
    ++kept;
  }
  found.resize(kept);

  // Against the pairs of the last step: enter, stay and exit. A pair starts touching when the
  // shapes meet (or the solver had to push them apart just before they did) and keeps touching
  // while Bullet keeps contact points, so resting contacts that hover about zero do not flicker.
  std::vector<Touch> next;
  std::vector<Event> events;
  auto prevIt = touches.begin();
  auto emitExit = [&](const Touch& t) {
    if (t.announced()) events.push_back({Event::Exit, t, {}, {}, {}, {}});
  };
  for (Found& f : found) {
    while (prevIt != touches.end() && *prevIt < f.touch) emitExit(*prevIt++);
    const bool known = prevIt != touches.end() && !(f.touch < *prevIt);
    if (!known && f.minDistance > 0 && !f.pushed) continue;
    Touch t = f.touch;
    t.ca = f.ea->collider;
    t.cb = f.eb->collider;
    if (known) {
      t.announcedA = prevIt->announcedA;
      t.announcedB = prevIt->announcedB;
      ++prevIt;
    }
    Event ev{t.announced() ? Event::Stay : Event::Enter, t, std::move(f.points), f.impulse, {}, {}};
    if (!t.trigger) {
      ev.velocityA = f.ea->body ? f.ea->body->preStepVelocity : Vec3(0);
      ev.velocityB = f.eb->body ? f.eb->body->preStepVelocity : Vec3(0);
    }
    events.push_back(std::move(ev));
    next.push_back(t);
  }
  while (prevIt != touches.end()) emitExit(*prevIt++);
  touches = std::move(next);

  // Delivery. Handlers may add, remove, move and destroy things; every call re-checks.
  auto findTouch = [&](const Touch& key) -> Touch* {
    auto it = std::lower_bound(touches.begin(), touches.end(), key);
    return it != touches.end() && !(key < *it) ? &*it : nullptr;
  };
  for (Event& ev : events) {
    Collider* a = ev.touch.ca.get();
    Collider* b = ev.touch.cb.get();
    if (!a || !b) continue;
    const Ref<Collider>& ra = ev.touch.ca;
    const Ref<Collider>& rb = ev.touch.cb;
    const Touch& key = ev.touch;
    // Whether one side is to hear this event; an enter marks that side as owed an exit.
    auto due = [&](bool sideA) {
      if (!(ra && rb)) return false;
      if (ev.kind == Event::Exit) return sideA ? key.announcedA : key.announcedB;
      Touch* live = findTouch(key);
      if (!live || !a->inWorld() || !b->inWorld()) return false;
      bool& announced = sideA ? live->announcedA : live->announcedB;
      if (ev.kind == Event::Enter) return announced ? false : (announced = true);
      return announced;
    };
    auto check = [&] { return ra && rb && (ev.kind == Event::Exit || findTouch(key) != nullptr); };
    const bool toA = due(true);
    Rigidbody* bodyA = CurrentBody(*a);
    Rigidbody* bodyB = CurrentBody(*b);
    if (ev.touch.trigger) {
      auto call = [&ev](TriggerHandler& h, Collider& other) {
        if (ev.kind == Event::Enter) h.OnTriggerEnter(other);
        else if (ev.kind == Event::Stay) h.OnTriggerStay(other);
        else h.OnTriggerExit(other);
      };
      if (toA) Deliver<TriggerHandler>(*a, bodyA, check, [&](TriggerHandler& h) { call(h, *b); });
      if (due(false)) Deliver<TriggerHandler>(*b, CurrentBody(*b), check, [&](TriggerHandler& h) { call(h, *a); });
    } else {
      auto call = [&ev](CollisionHandler& h, const Collision& c) {
        if (ev.kind == Event::Enter) h.OnCollisionEnter(c);
        else if (ev.kind == Event::Stay) h.OnCollisionStay(c);
        else h.OnCollisionExit(c);
      };
      if (toA) {
        Collision forA;
        forA.collider = b;
        forA.rigidbody = bodyB;
        forA.thisCollider = a;
        forA.relativeVelocity = ev.velocityB - ev.velocityA;
        forA.impulse = ev.impulse;
        forA.contacts = ev.points;
        Deliver<CollisionHandler>(*a, bodyA, check, [&](CollisionHandler& h) { call(h, forA); });
      }
      if (due(false)) {
        Collision forB;
        forB.collider = a;
        forB.rigidbody = CurrentBody(*a);
        forB.thisCollider = b;
        forB.relativeVelocity = ev.velocityA - ev.velocityB;
        forB.impulse = -ev.impulse;
        forB.contacts = std::move(ev.points);
        for (ContactPoint& p : forB.contacts) p.normal = -p.normal;
        Deliver<CollisionHandler>(*b, CurrentBody(*b), check, [&](CollisionHandler& h) { call(h, forB); });
      }
    }
  }
}

}  // namespace engine::detail
