// Keeping Bullet in line with the scene: which colliders and bodies exist, their shapes, settings
// and poses before a step, and the poses written back after it.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/world_internal.h"

namespace engine {

namespace detail {
namespace {

// A body whose speeds stay under these for two seconds goes to sleep.
constexpr float kLinearSleep = 0.15f;
constexpr float kAngularSleep = 0.2f;
// Floor for half extents, radii and the swept sphere, so a zero size or a zero scale still gives
// Bullet a shape with some thickness.
constexpr float kMinExtent = 1e-4f;

// Scale is left out because a Bullet transform holds just rotation and translation; it goes into
// the dimensions of the shapes instead.
btTransform ObjectPose(const Transform& t) { return Pose(t.position(), t.rotation()); }

// A collider's pose in the world, without scale: the object's rotation at the collider's centre.
btTransform ColliderPose(const Collider& c, const Vec3& center) {
  const Transform& t = c.transform();
  // TransformPoint applies the object's scale to the centre offset, so an off-centre collider
  // moves outwards as its object grows.
  return Pose(t.TransformPoint(center), t.rotation());
}

// drag takes drag × step of the velocity away each step; Bullet's damping is per second.
float DragToDamping(float drag) {
  // The result is chosen so that Bullet's per-second decay over one step gives back keep. With
  // drag 1 and a step of 0.02, keep is 0.98 and the damping is 1 - 0.98^50, about 0.636; Bullet
  // then multiplies the velocity by (1 - 0.636)^0.02, which is 0.98 again.
  if (!(drag > 0)) return 0;
  const float step = float(Clock::kFixedStep);
  float keep = 1 - drag * step;
  // A drag this strong stops the body within one step. Going on would raise a negative number to a
  // fractional power, which is not a number.
  if (keep <= 0) return 1;
  return 1 - std::pow(keep, 1 / step);
}

// Equal within 1e-5 on the origin and on each row of the rotation, compared as squares to avoid
// roots. The tolerance absorbs the rounding of going through world space and back.
bool Near(const btTransform& a, const btTransform& b) {
  const float kEps = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > kEps * kEps) return false;
  return true;
}

// The dimensions a shape is built with: its description under the object's scale.
struct Dims {
  Vec3 half{0.5f, 0.5f, 0.5f};
  float radius = 0.5f;
  float height = 2;  // capsule, end to end
};

// Negative sizes and mirrored scales count by their absolute value. A capsule along y with radius
// 0.5 and height 2 under scale (2, 3, 1) takes the wider cross axis, 2, for a radius of 1, and 2 *
// 3 = 6 for its height.
Dims Scaled(const ColliderShape& d, const Vec3& scale) {
  Vec3 s = glm::abs(scale);
  Dims out;
  out.half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(kMinExtent));
  switch (d.kind) {
    case ColliderShape::Kind::Sphere:
      // A sphere cannot be squashed, so the largest axis decides and uneven scale gives a ball
      // that is wider than the object on the other axes.
      out.radius = std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      break;
    case ColliderShape::Kind::Capsule: {
      int axis = d.direction;
      float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      out.radius = std::max(std::fabs(d.radius) * across, kMinExtent);
      // End to end a capsule is at least its two caps long; a shorter description becomes a ball,
      // and the cylinder between the caps never gets a negative length.
      out.height = std::max(std::fabs(d.height) * s[axis], 2 * out.radius);
      break;
    }
    default:
      break;
  }
  return out;
}

// Serves as the weight of a collider when RebuildBody shares out mass. It reads the built
// description and scale, so it matches the shape in use even if the component has changed since. A
// capsule of radius 0.5 and height 2 is a cylinder of length 1 plus one whole ball, about 0.785 +
// 0.524 = 1.309.
float Volume(const ColliderEntry& e) {
  Dims d = Scaled(e.built, e.builtScale);
  const float kPi = 3.14159265f;
  switch (e.built.kind) {
    case ColliderShape::Kind::Box:
      return 8 * d.half.x * d.half.y * d.half.z;
    case ColliderShape::Kind::Sphere:
      return 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
    case ColliderShape::Kind::Capsule:
      return kPi * d.radius * d.radius * (d.height - 2 * d.radius) + 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
    case ColliderShape::Kind::Mesh:
      return 0;
  }
  return 0;
}

// A collider's pose relative to its body's object: exact for one on that object itself.
btTransform LocalPose(const ColliderEntry& e, const Rigidbody& rb, const btTransform& objInv) {
  // On the body's own object the offset follows from centre and scale alone, with no rotation.
  // Skipping the trip through world space keeps it free of rounding that would vary with where the
  // object stands.
  if (&e.collider->object() == &rb.object())
    return btTransform(btQuaternion::getIdentity(), ToBt(e.built.center * e.builtScale));
  return objInv * ColliderPose(*e.collider, e.built.center);
}

bool IsMesh(const Collider& c) { return c.Describe().kind == ColliderShape::Kind::Mesh; }

// Friction and bounciness of a new contact, from the two colliders' materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                    const btCollisionObjectWrapper* w1, int, int index1) {
  ColliderEntry* a = ResolveObject(w0->getCollisionObject(), index0);
  ColliderEntry* b = ResolveObject(w1->getCollisionObject(), index1);
  // Without both colliders there are no materials to combine, and the values Bullet has already
  // put in the contact stay.
  if (!a || !b) return false;
  const PhysicMaterial& ma = a->collider->activeMaterial();
  const PhysicMaterial& mb = b->collider->activeMaterial();
  cp.m_combinedFriction = CombineMaterial(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
  cp.m_combinedRestitution = CombineMaterial(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  return true;
}

}  // namespace

// Turns a Bullet object back into the collider that was hit. The user index says which type the
// user pointer has, so the two must be set together wherever an object is made. The child index
// matters for bodies alone; for a collider with its own object it is ignored.
ColliderEntry* ResolveObject(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  switch (o->getUserIndex()) {
    case kColliderObject:
      return static_cast<ColliderEntry*>(o->getUserPointer());
    case kBodyObject: {
      auto* b = static_cast<BodyEntry*>(o->getUserPointer());
      // RebuildBody adds the compound's children in the order of solids, so a child index is also
      // an index into that list. A body using its lone shape directly reports no valid child,
      // which the next line handles; with several solids an invalid index resolves to nothing.
      if (childIndex >= 0 && size_t(childIndex) < b->solids.size()) return b->solids[size_t(childIndex)];
      return b->solids.size() == 1 ? b->solids[0] : nullptr;
    }
    default:
      return nullptr;
  }
}

// Decides which pairs Bullet looks at. Parts of one body never meet, and the layers must allow the
// pair. A trigger then needs a body on at least one side, kinematic or not, while two solids need
// a dynamic one: a kinematic body passes through static walls without contacts but still sets off
// a static trigger.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  struct Side {
    const BodyEntry* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    int layer = 0;
  };
  auto describe = [](const btBroadphaseProxy* p, Side& s) {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!o) return false;
    if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
      // Solids have no layer of their own here: all of a body's colliders take the layer of the
      // Rigidbody's object.
      s = {b, false, !b->applied.isKinematic, b->layer};
      return true;
    }
    if (o->getUserIndex() == kColliderObject) {
      auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
      // A trigger riding on a body names that body, which is what keeps it from reporting the
      // body's own solids.
      s = {e->body, e->trigger, false, e->layer};
      return true;
    }
    return false;
  };
  Side a, b;
  if (!describe(p0, a) || !describe(p1, b)) return false;
  if (a.body && a.body == b.body) return false;
  // One row is read, and Bullet may hand over the two proxies in either order, so the matrix has
  // to be symmetric for a steady answer.
  if (!(world->layerMatrix[size_t(a.layer)] & LayerBit(b.layer))) return false;
  if (a.trigger || b.trigger) return a.body || b.body;
  return a.dynamic || b.dynamic;
}

WorldImpl::WorldImpl(Engine& e) : engine(e) {
  layerMatrix.fill(kAllLayers);
  filter.world = this;
  // With this callback set, Bullet no longer compares groups and masks, so the 1 and -1 passed
  // wherever objects are added decide nothing.
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(ToBt(gravity));
  // This pointer is global to the process, not to one world. The handler keeps no state and finds
  // its colliders through user pointers, so several worlds can share it.
  gContactAddedCallback = OnContactAdded;
  // Two friction directions kept from step to step let piles settle instead of creeping.
  world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
}

WorldImpl::~WorldImpl() {
  // Bullet objects leave the world before anything they point at goes.
  for (auto& e : colliders) {
    if (e->object && e->object->getBroadphaseHandle()) world.removeCollisionObject(e->object.get());
    // The component may outlive the world; a null entry tells it that it is no longer registered.
    e->collider->entry_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->body && b->inWorld) world.removeRigidBody(b->body.get());
    b->rb->entry_ = nullptr;
  }
  colliders.clear();
  bodies.clear();
}

// --- membership -------------------------------------------------------------------------------

void WorldImpl::MarkCollider(ColliderEntry& e) {
  // The flag keeps an entry in the list at most once, however many changes ask for it before the
  // next Flush.
  if (e.pending) return;
  e.pending = true;
  pendingColliders.push_back(&e);
}

void WorldImpl::MarkBody(BodyEntry& b) {
  if (b.pending) return;
  b.pending = true;
  pendingBodies.push_back(&b);
}

// Registers the collider without touching Bullet; shape and object come with the next Flush.
// Entries are held by unique_ptr so that the raw pointers in the component, the pending list and
// Bullet's user pointers survive growth of the vector. Adding twice does nothing.
void WorldImpl::AddCollider(Collider& c) {
  if (c.entry_) return;
  auto owned = std::make_unique<ColliderEntry>();
  owned->collider = &c;
  owned->index = colliders.size();
  c.entry_ = owned.get();
  colliders.push_back(std::move(owned));
  MarkCollider(*c.entry_);
}

void WorldImpl::AddBody(Rigidbody& rb) {
  if (rb.entry_) return;
  auto owned = std::make_unique<BodyEntry>();
  owned->rb = &rb;
  owned->index = bodies.size();
  rb.entry_ = owned.get();
  bodies.push_back(std::move(owned));
  MarkBody(*rb.entry_);
  // Colliders at and under it now move with it.
  for (Collider* c : rb.object().GetComponentsInChildren<Collider>())
    if (c->entry_) MarkCollider(*c->entry_);
}

// Takes the collider out of Bullet, the lists and the touching pairs before any handler runs, so a
// handler that changes the world finds it already gone. With notify false the pairs end silently.
void WorldImpl::RemoveCollider(Collider& c, bool notify) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  // Read before Unplace, which clears the link to the body; the exit calls below still need to
  // reach its handlers.
  Rigidbody* selfBody = e->body ? e->body->rb : nullptr;
  Unplace(*e);
  // Unplace does not touch this list, and a leftover pointer would have Flush place a destroyed
  // entry.
  if (e->pending) std::erase(pendingColliders, e);
  size_t i = e->index;
  // Removal in constant time: the last entry moves into the gap and its index is corrected. The
  // entry itself lives on in owned until the function returns.
  std::unique_ptr<ColliderEntry> owned = std::move(colliders[i]);
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
  }
  colliders.pop_back();
  c.entry_ = nullptr;

  // Pairs it was in end now; owed exits go out while both colliders still exist.
  const uint64_t id = c.instanceId();
  // Owed exits are copied out first, because handlers may add or remove colliders and so change
  // touches while the calls are being made.
  std::vector<Touch> ended;
  std::erase_if(touches, [&](const Touch& t) {
    if (t.a != id && t.b != id) return false;
    if (t.announced()) ended.push_back(t);
    return true;
  });
  if (!notify) return;
  Ref<Collider> selfRef(&c);
  for (const Touch& t : ended) {
    const bool selfIsA = t.a == id;
    Ref<Collider> otherRef = selfIsA ? t.cb : t.ca;
    Collider* other = otherRef.get();
    if (!other) continue;
    const bool tellSelf = selfIsA ? t.announcedA : t.announcedB;
    const bool tellOther = selfIsA ? t.announcedB : t.announcedA;
    // Asked around the calls, since a handler may destroy either collider and leave the plain
    // references captured here dangling.
    auto alive = [&] { return selfRef && otherRef; };
    if (t.trigger) {
      if (tellSelf) Deliver<TriggerHandler>(c, selfBody, alive, [&](TriggerHandler& h) { h.OnTriggerExit(*other); });
      if (tellOther)
        Deliver<TriggerHandler>(*other, CurrentBody(*other), alive, [&](TriggerHandler& h) { h.OnTriggerExit(c); });
    } else {
      // An exit has no contact left to describe, so just the parties are filled in, seen once from
      // each side.
      Collision mine;
      mine.collider = other;
      mine.rigidbody = CurrentBody(*other);
      mine.thisCollider = &c;
      Collision theirs;
      theirs.collider = &c;
      theirs.rigidbody = selfBody;
      theirs.thisCollider = other;
      if (tellSelf) Deliver<CollisionHandler>(c, selfBody, alive, [&](CollisionHandler& h) { h.OnCollisionExit(mine); });
      if (tellOther)
        Deliver<CollisionHandler>(*other, CurrentBody(*other), alive,
                                  [&](CollisionHandler& h) { h.OnCollisionExit(theirs); });
    }
  }
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
  BodyEntry* b = rb.entry_;
  if (!b) return;
  if (b->body) {
    // Bullet holds the current velocities, so they are saved in the component; RebuildBody reads
    // them back if the body is added again.
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    if (b->inWorld) world.removeRigidBody(b->body.get());
    // Cleared so that Unplace, called for the riders below, does not take the body out a second
    // time.
    b->inWorld = false;
  }
  // Its colliders find their new place at the next sync.
  std::vector<ColliderEntry*> riders = b->solids;
  // A copy is walked because Unplace erases from both of these lists.
  riders.insert(riders.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderEntry* e : riders) {
    Unplace(*e);
    MarkCollider(*e);
  }
  // Has to follow the loop: unplacing a solid marks this body for a rebuild, and Flush would
  // otherwise meet a pointer to a destroyed entry.
  std::erase(pendingBodies, b);
  size_t i = b->index;
  std::unique_ptr<BodyEntry> owned = std::move(bodies[i]);
  if (i + 1 != bodies.size()) {
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
  }
  bodies.pop_back();
  rb.entry_ = nullptr;
}

// The nearest registered body wins, starting with the collider's own object and going up through
// its parents. A Rigidbody without an entry, or in another world, is passed over and the search
// goes on.
BodyEntry* WorldImpl::FindBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->object().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->entry_ && rb->world_ == c.world_)
        return rb->entry_;
  return nullptr;
}

// --- building Bullet's side --------------------------------------------------------------------

bool WorldImpl::BuildShape(ColliderEntry& e) {
  const ColliderShape& d = e.built;
  Dims dims = Scaled(d, e.builtScale);
  switch (d.kind) {
    case ColliderShape::Kind::Box:
      e.shape = std::make_unique<btBoxShape>(ToBt(dims.half));
      return true;
    case ColliderShape::Kind::Sphere:
      e.shape = std::make_unique<btSphereShape>(dims.radius);
      return true;
    case ColliderShape::Kind::Capsule: {
      // Bullet's capsule height leaves out the caps: height 2 with radius 0.5 becomes a cylinder
      // of length 1.
      float cylinder = std::max(dims.height - 2 * dims.radius, 0.0f);
      if (d.direction == 0) e.shape = std::make_unique<btCapsuleShapeX>(dims.radius, cylinder);
      else if (d.direction == 2) e.shape = std::make_unique<btCapsuleShapeZ>(dims.radius, cylinder);
      else e.shape = std::make_unique<btCapsuleShape>(dims.radius, cylinder);
      return true;
    }
    case ColliderShape::Kind::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(*e.collider);
      std::string problem;
      if (mesh.vertices.empty() || mesh.indices.empty()) problem = "it has no triangles";
      else if (mesh.indices.size() % 3 != 0)
        problem = "its " + std::to_string(mesh.indices.size()) + " indices are not whole triangles";
      else
        for (size_t i = 0; i < mesh.indices.size(); ++i)
          if (mesh.indices[i] < 0 || size_t(mesh.indices[i]) >= mesh.vertices.size()) {
            problem = "index " + std::to_string(mesh.indices[i]) + " at " + std::to_string(i) + " is outside its " +
                      std::to_string(mesh.vertices.size()) + " vertices";
            break;
          }
      if (!problem.empty()) {
        log::Error("MeshCollider on '", mesh.transform().Path(), "' is left out of physics: ", problem);
        return false;
      }
      // Bullet's triangle array keeps pointers instead of copying, so the entry owns the vertices
      // and indices for as long as the shape lives. Scale is baked into the vertices, which is why
      // a change of scale calls for a new shape.
      e.meshVertices.clear();
      e.meshVertices.reserve(mesh.vertices.size() * 3);
      for (const Vec3& v : mesh.vertices) {
        Vec3 s = v * e.builtScale;
        e.meshVertices.insert(e.meshVertices.end(), {s.x, s.y, s.z});
      }
      e.meshIndices = mesh.indices;
      e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          int(e.meshIndices.size() / 3), e.meshIndices.data(), int(3 * sizeof(int)), int(mesh.vertices.size()),
          e.meshVertices.data(), int(3 * sizeof(btScalar)));
      e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true, true);
      return true;
    }
  }
  return false;
}

// Undoes Place from the outside in: the object leaves the world, the body lets go of the shape,
// and the shape is freed last. It also works on an entry that was never placed.
void WorldImpl::Unplace(ColliderEntry& e) {
  if (e.object) {
    if (e.object->getBroadphaseHandle()) world.removeCollisionObject(e.object.get());
    e.object.reset();
  }
  if (BodyEntry* b = e.body) {
    if (auto it = std::find(b->solids.begin(), b->solids.end(), &e); it != b->solids.end()) {
      b->solids.erase(it);
      // A body built on this very shape leaves the world until it is rebuilt.
      if (b->body && b->body->getCollisionShape() == e.shape.get() && b->inWorld) {
        world.removeRigidBody(b->body.get());
        b->inWorld = false;
      }
      // The compound must not keep the shape that goes below; the body is rebuilt before use.
      if (b->compound && e.shape) b->compound->removeChildShape(e.shape.get());
      MarkBody(*b);
    }
    // A trigger adds neither mass nor shape to its body, so losing one needs no rebuild.
    std::erase(b->triggers, &e);
    e.body = nullptr;
  }
  // The order follows the pointers: the mesh shape refers to the array, and the array to the
  // vertices and indices.
  e.shape.reset();
  e.meshArray.reset();
  e.meshVertices.clear();
  e.meshIndices.clear();
  e.childIndex = -1;
  e.placed = false;
}

// A collider ends up in one of three ways: a solid under a body becomes part of that body and has
// no object of its own; a trigger under a body gets an object that follows it; anything else
// becomes a static object. The values read here are what DetectChanges later compares against.
void WorldImpl::Place(ColliderEntry& e) {
  Unplace(e);
  Collider& c = *e.collider;
  Transform& t = c.transform();
  BodyEntry* body = FindBody(c);
  e.built = c.Describe();
  if (e.built.kind == ColliderShape::Kind::Mesh && body) {
    // The flag belongs to the entry and outlives Unplace, so the warning comes once and not at
    // every new placing.
    if (!e.meshWarned)
      log::Warn("MeshCollider on '", t.Path(), "' stays static level geometry; it does not move with the Rigidbody on '",
                body->rb->transform().Path(), "'");
    e.meshWarned = true;
    body = nullptr;
  }
  e.builtScale = t.lossyScale();
  e.trigger = c.isTrigger;
  e.layer = c.object().layer();
  e.placed = true;
  btTransform pose = ColliderPose(c, e.built.center);
  e.stamp = t.changeStamp();
  e.moved = false;
  // The stamp and description are stored by now, so a collider that fails to build is not tried
  // and logged again until something marks it.
  if (!BuildShape(e)) return;
  if (body && !e.trigger) {
    e.body = body;
    body->solids.push_back(&e);
    // Flush places colliders before it rebuilds bodies, so solids placed in one pass share a
    // single rebuild.
    MarkBody(*body);
    return;
  }
  e.object = std::make_unique<btCollisionObject>();
  e.object->setCollisionShape(e.shape.get());
  e.object->setUserPointer(&e);
  e.object->setUserIndex(kColliderObject);
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
              btCollisionObject::CF_HAS_FRICTION_ANCHOR;
  // Bullet still finds contact points for such an object but applies no push; StepOnce reads those
  // points to see trigger pairs.
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.object->setCollisionFlags(flags);
  if (body) {
    e.body = body;
    body->triggers.push_back(&e);
    e.local = LocalPose(e, *body->rb, ObjectPose(body->rb->transform()).inverse());
  }
  e.object->setWorldTransform(pose);
  world.addCollisionObject(e.object.get(), 1, -1);
}

// Copies the component's settings to Bullet when they differ from those last applied. RebuildBody
// forces it, because new inertia or a new shape makes the derived values stale even when the
// settings are equal.
void WorldImpl::ApplySettings(BodyEntry& b, bool force) {
  Rigidbody& rb = *b.rb;
  BodySettings s{rb.mass,       rb.drag,        rb.angularDrag, rb.useGravity,
                 rb.isKinematic, rb.continuousCollision, rb.constraints};
  if (!force && s == b.applied) return;
  btRigidBody& body = *b.body;
  const bool kinematicChanged = s.isKinematic != b.applied.isKinematic;
  const bool readd = b.inWorld && kinematicChanged;
  if (readd) world.removeRigidBody(&body);

  int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
              btCollisionObject::CF_HAS_FRICTION_ANCHOR;
  if (s.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    // Kinematic, not static: Bullet then keeps it awake and gives it the velocity of its moves.
    flags = (flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (!(s.mass > 0) && (force || b.applied.mass != s.mass))
      log::Warn("Rigidbody on '", rb.transform().Path(), "' has mass ", s.mass, "; it simulates with a tiny mass");
    float mass = std::max(s.mass, 1e-4f);
    // The stored inertia is for a mass of 1, and inertia grows in proportion to mass, so a change
    // of mass needs no rebuild.
    body.setMassProps(mass, b.unitInertia * mass);
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.setCollisionFlags(flags);
    // Bullet's ordinary setter refuses to leave DISABLE_DEACTIVATION, so a body that was kinematic
    // would never sleep again without the forced change.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    if (kinematicChanged) body.activate(true);
  }
  body.setDamping(DragToDamping(s.drag), DragToDamping(s.angularDrag));
  if (s.useGravity && !s.isKinematic) {
    // Adding a body to the world gives it the world's gravity unless the disabling flag is set, so
    // the flag and the body's own gravity have to agree.
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  const RigidbodyConstraints& k = s.constraints;
  btVector3 linear(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1);
  btVector3 angular(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1);
  body.setLinearFactor(linear);
  body.setAngularFactor(angular);
  // The factors hold back just what is applied from now on; speed already present along a newly
  // frozen axis must be removed by hand.
  body.setLinearVelocity(body.getLinearVelocity() * linear);
  body.setAngularVelocity(body.getAngularVelocity() * angular);
  if (s.continuous && !s.isKinematic && !b.solids.empty()) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    // The thinnest half extent sets the scale for continuous collision. A box of 2 x 1 x 0.4 gives
    // r = 0.2, so a move of more than 0.1 in a step is swept with a ball of radius 0.16, which
    // fits inside the box.
    float r = std::max(std::min({half.x(), half.y(), half.z()}), kMinExtent);
    body.setCcdMotionThreshold(r * 0.5f);
    body.setCcdSweptSphereRadius(r * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  }
  body.setSleepingThresholds(kLinearSleep, kAngularSleep);
  body.updateInertiaTensor();
  if (readd) world.addRigidBody(&body, 1, -1);
  b.applied = s;
}

// Builds the compound, mass distribution and pose anew from the current solids, creating the
// Bullet body the first time and keeping it, with its velocity, afterwards. The body is out of the
// world while its shape changes.
void WorldImpl::RebuildBody(BodyEntry& b) {
  Rigidbody& rb = *b.rb;
  Transform& t = rb.transform();
  const btTransform objPose = ObjectPose(t);
  const btTransform objInv = objPose.inverse();
  if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
  b.inWorld = false;

  auto compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
  std::vector<btScalar> masses;
  float total = 0;
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderEntry& e = *b.solids[i];
    e.local = LocalPose(e, rb, objInv);
    e.stamp = e.collider->transform().changeStamp();
    e.moved = false;
    e.childIndex = int(i);
    // Children go in relative to the object first, since the principal axes are computed from
    // these poses; they are shifted to the centre of mass further down.
    compound->addChildShape(e.local, e.shape.get());
    masses.push_back(Volume(e));
    total += masses.back();
  }
  if (!b.solids.empty()) {
    // Mass spreads over the colliders by volume; the body turns about their common centre.
    for (btScalar& m : masses) m = total > 0 ? m / total : 1.0f / float(masses.size());
    btTransform principal;
    btVector3 inertia;
    if (b.solids.size() == 1) {
      // A lone shape turns about its own centre and axes.
      principal = b.solids[0]->local;
      b.solids[0]->shape->calculateLocalInertia(1, inertia);
    } else {
      compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    }
    // Bullet places a body by its centre of mass, the scene by the object's origin. The principal
    // frame converts between them: object pose times principal gives the body's pose. Weights sum
    // to 1, so volumes 1 and 3 become 0.25 and 0.75 and the inertia is that of a unit mass.
    b.principal = principal;
    b.principalInv = principal.inverse();
    b.unitInertia = inertia;
    for (size_t i = 0; i < b.solids.size(); ++i)
      compound->updateChildTransform(int(i), b.principalInv * b.solids[i]->local, false);
    compound->recalculateLocalAabb();
  } else {
    b.principal = b.principalInv = btTransform::getIdentity();
    // For a solid ball this is 2/5 of the radius squared: 0.4 * 0.25 = 0.1 about each axis.
    b.unitInertia = btVector3(0.1f, 0.1f, 0.1f);  // a ball of half a metre
  }

  // One collider on the body's own object is used as it is: its pairs are cheaper than a compound's.
  btCollisionShape* shape = compound.get();
  if (b.solids.size() == 1 && &b.solids[0]->collider->object() == &rb.object() &&
      Near(b.principalInv * b.solids[0]->local, btTransform::getIdentity()))
    shape = b.solids[0]->shape.get();
  if (!b.body) {
    // The mass of 1 is a placeholder that ApplySettings replaces. There is no motion state; poses
    // are set directly and read back by WriteBack.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, b.unitInertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  } else {
    b.body->setCollisionShape(shape);
  }
  // The old compound is freed here, after the body has been pointed at its new shape.
  b.compound = std::move(compound);
  ApplySettings(b, true);
  const btTransform frame = objPose * b.principal;
  b.body->setWorldTransform(frame);
  // Bullet derives a kinematic body's velocity from the difference to this pose, so leaving it
  // behind would turn the placing into a sudden burst of speed.
  b.body->setInterpolationWorldTransform(frame);
  // The inertia in world space depends on the rotation, which has changed since ApplySettings
  // computed it.
  b.body->updateInertiaTensor();
  // Layer and applied settings must be in place before the body is added, as PairFilter reads them
  // while Bullet forms the pairs.
  b.layer = rb.object().layer();
  world.addRigidBody(b.body.get(), 1, -1);
  b.inWorld = true;
  if (!b.applied.isKinematic) b.body->activate(true);
  b.stamp = t.changeStamp();
  b.moved = false;
  for (ColliderEntry* e : b.triggers) e->moved = true;
  PlaceRiders(b);
}

// Triggers are not part of the body's shape, so they are carried along by hand: simulated body
// pose times local offset. An offset is worked out again just for those flagged as moved, and the
// object's inverse is computed at most once.
void WorldImpl::PlaceRiders(BodyEntry& b) {
  if (b.triggers.empty()) return;
  const Transform& t = b.rb->transform();
  bool haveInv = false;
  btTransform objInv;
  const btTransform simulated = b.body ? b.ObjectPose() : ObjectPose(t);
  for (ColliderEntry* e : b.triggers) {
    if (e->moved) {
      // For a trigger on the body's own object the offset depends on centre and scale alone, and a
      // change in either places it anew.
      if (&e->collider->object() != &b.rb->object()) {
        if (!haveInv) objInv = ObjectPose(t).inverse(), haveInv = true;
        e->local = LocalPose(*e, *b.rb, objInv);
      }
      e->stamp = e->collider->transform().changeStamp();
      e->moved = false;
    }
    if (!e->object) continue;
    e->object->setWorldTransform(simulated * e->local);
    if (e->object->getBroadphaseHandle()) world.updateSingleAabb(e->object.get());
  }
}

// Placing a collider can mark bodies, so colliders go first and the loop runs until both lists are
// empty. Each list is moved out and the flag cleared before the work, so a mark made meanwhile
// lands in the fresh list instead of disturbing the walk.
void WorldImpl::Flush() {
  while (!pendingColliders.empty() || !pendingBodies.empty()) {
    auto cols = std::move(pendingColliders);
    pendingColliders.clear();
    for (ColliderEntry* e : cols) {
      e->pending = false;
      Place(*e);
    }
    auto bods = std::move(pendingBodies);
    pendingBodies.clear();
    for (BodyEntry* b : bods) {
      b->pending = false;
      RebuildBody(*b);
    }
  }
}

// Bullet asks the filter when a pair forms and then keeps the pair. Taking everything out and
// adding it again drops the old pairs and has the filter asked anew.
void WorldImpl::Refilter() {
  for (auto& b : bodies)
    if (b->body && b->inWorld) {
      world.removeRigidBody(b->body.get());
      world.addRigidBody(b->body.get(), 1, -1);
    }
  for (auto& e : colliders)
    if (e->object && e->object->getBroadphaseHandle()) {
      world.removeCollisionObject(e->object.get());
      world.addCollisionObject(e->object.get(), 1, -1);
    }
}

// Finds changes by comparing the scene with what was last handed to Bullet. Moves are just flagged
// for SyncPoses, while changes that alter a shape or its owner go to the pending list. Entries
// already pending are skipped, as a rebuild reads everything afresh.
void WorldImpl::DetectChanges() {
  if (layersChanged) {
    layersChanged = false;
    Refilter();
  }
  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    if (b.pending || !b.body) continue;
    Rigidbody& rb = *b.rb;
    if (int layer = rb.object().layer(); layer != b.layer) {
      b.layer = layer;
      if (b.inWorld) {
        world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), 1, -1);
      }
    }
    ApplySettings(b, false);
    if (rb.transform().changeStamp() != b.stamp) b.moved = true;
  }
  for (auto& owned : colliders) {
    ColliderEntry& e = *owned;
    if (e.pending) continue;
    Collider& c = *e.collider;
    Transform& t = c.transform();
    bool replace = c.isTrigger != e.trigger || !(c.Describe() == e.built);
    if (!replace && t.changeStamp() != e.stamp) {
      e.moved = true;
      if (t.lossyScale() != e.builtScale) replace = true;
      else if (!IsMesh(c) && (!e.body || &c.object() != &e.body->rb->object()) && FindBody(c) != e.body)
        replace = true;  // moved under another body, or out from under its own
    }
    if (replace) {
      MarkCollider(e);
      continue;
    }
    if (e.object && e.object->getBroadphaseHandle() && c.object().layer() != e.layer) {
      e.layer = c.object().layer();
      world.removeCollisionObject(e.object.get());
      world.addCollisionObject(e.object.get(), 1, -1);
    }
  }
}

// Carries flagged moves into Bullet: bodies first, with their solids and triggers, then colliders
// that have no body. The stamps taken along the way keep a handled move from being seen again.
void WorldImpl::SyncPoses() {
  std::vector<const btCollisionObject*> movedStatics;
  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    if (!b.body || !b.inWorld) continue;
    Transform& t = b.rb->transform();
    if (b.applied.isKinematic) {
      if (b.moved || b.hasMovePosition || b.hasMoveRotation) {
        // A requested position or rotation wins over the transform, and a missing half comes from
        // the transform. The requests stay set, because WriteBack needs them to know that the
        // object must follow.
        Vec3 p = b.hasMovePosition ? b.movePosition : t.position();
        Quat q = b.hasMoveRotation ? b.moveRotation : t.rotation();
        // Only the pose: Bullet works the body's velocity out from where it was at the last step.
        b.body->setWorldTransform(Pose(p, q) * b.principal);
        world.updateSingleAabb(b.body.get());
        b.stamp = t.changeStamp();
        b.moved = false;
      }
    } else {
      if (b.hasMovePosition || b.hasMoveRotation) {
        // For a dynamic body a requested move is a teleport: the transform takes it at once, and
        // the body is then set from the transform as for any outside move.
        t.SetPositionAndRotation(b.hasMovePosition ? b.movePosition : t.position(),
                                 b.hasMoveRotation ? b.moveRotation : t.rotation());
        b.hasMovePosition = b.hasMoveRotation = false;
        b.moved = true;
      }
      if (b.moved) {
        b.body->setCenterOfMassTransform(ObjectPose(t) * b.principal);
        // Bullet does not simulate a sleeping body, so one moved into the air would hang there.
        b.body->activate(true);
        world.updateSingleAabb(b.body.get());
        b.stamp = t.changeStamp();
        b.moved = false;
      }
    }
    // Colliders on child objects that moved relative to the body.
    bool shapeMoved = false;
    bool haveInv = false;
    btTransform objInv;
    for (ColliderEntry* e : b.solids) {
      if (!e->moved) continue;
      if (&e->collider->object() != &b.rb->object()) {
        if (!haveInv) objInv = ObjectPose(t).inverse(), haveInv = true;
        btTransform local = objInv * ColliderPose(*e->collider, e->built.center);
        // A child's stamp also changes when its body merely carries it along. Comparing the
        // offsets filters those cases out; otherwise the body would be woken after every step it
        // moved in and could not come to rest.
        if (!Near(local, e->local)) {
          e->local = local;
          // Moves the child shape alone; the centre of mass and inertia stay as the last rebuild
          // left them. The bounds are recalculated once, after the loop.
          b.compound->updateChildTransform(e->childIndex, b.principalInv * local, false);
          shapeMoved = true;
        }
      }
      e->stamp = e->collider->transform().changeStamp();
      e->moved = false;
    }
    if (shapeMoved) {
      b.compound->recalculateLocalAabb();
      world.updateSingleAabb(b.body.get());
      b.body->activate(true);
    }
    PlaceRiders(b);
  }
  for (auto& owned : colliders) {
    ColliderEntry& e = *owned;
    if (!e.moved || e.body || e.pending) continue;
    if (e.object) {
      e.object->setWorldTransform(ColliderPose(*e.collider, e.built.center));
      if (e.object->getBroadphaseHandle()) world.updateSingleAabb(e.object.get());
      movedStatics.push_back(e.object.get());
    }
    e.stamp = e.collider->transform().changeStamp();
    e.moved = false;
  }
  // Bodies resting on something that moved wake up so they can fall or be carried.
  if (!movedStatics.empty()) {
    // Sorted so that both sides of every manifold can be looked up by binary search.
    std::sort(movedStatics.begin(), movedStatics.end());
    auto moved = [&](const btCollisionObject* o) { return std::binary_search(movedStatics.begin(), movedStatics.end(), o); };
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      // A manifold without points means just that the bounds are near each other, so nothing rests
      // there.
      if (m->getNumContacts() == 0) continue;
      if (moved(m->getBody0())) const_cast<btCollisionObject*>(m->getBody1())->activate(true);
      if (moved(m->getBody1())) const_cast<btCollisionObject*>(m->getBody0())->activate(true);
    }
  }
}

// The order matters: new entries are built first, then changes are detected on what exists, then
// those are rebuilt, and poses come last because they need finished shapes and bodies.
void WorldImpl::Sync() {
  Flush();
  DetectChanges();
  Flush();
  SyncPoses();
}

// Copies simulated poses to the scene. Dynamic bodies are written while awake; a kinematic one
// follows its transform, so it is written only after a requested move, which is finished here.
void WorldImpl::WriteBack() {
  auto write = [](BodyEntry& b) {
    Transform& t = b.rb->transform();
    btTransform pose = b.ObjectPose();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    (void)t.localToWorld();  // leaves it clean, so the next outside change gets a new stamp
    // Taking the new stamp marks this write as the world's own, so DetectChanges does not mistake
    // it for an outside move and teleport or wake the body. Colliders on the same object share
    // that transform and get the same stamp.
    b.stamp = t.changeStamp();
    for (ColliderEntry* e : b.solids)
      if (&e->collider->object() == &b.rb->object()) e->stamp = b.stamp;
    for (ColliderEntry* e : b.triggers)
      if (&e->collider->object() == &b.rb->object()) e->stamp = b.stamp;
  };
  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    if (!b.body || !b.inWorld) continue;
    if (b.applied.isKinematic) {
      if (b.hasMovePosition || b.hasMoveRotation) {
        b.hasMovePosition = b.hasMoveRotation = false;
        write(b);
      }
    } else if (b.body->isActive()) {
      write(b);
    }
  }
  // A body under another body was moved again by its parent's write: put it back.
  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    if (b.body && b.inWorld && !b.applied.isKinematic && b.body->isActive() &&
        b.rb->transform().changeStamp() != b.stamp && b.rb->transform().parent())
      write(b);
  }
  // Comes after both passes of writing, so triggers are left at the bodies' final poses of this
  // step, with their bounds updated.
  for (auto& owned : bodies)
    if (owned->body && owned->inWorld) PlaceRiders(*owned);
}

}  // namespace detail
}  // namespace engine
