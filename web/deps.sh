#!/usr/bin/env bash
# Fetches SDL2, Bullet and SQLite as Debian source packages and builds them with emscripten into
# build-web/deps/prefix (static libraries and headers), with GLM, nlohmann-json and stb headers
# copied beside them. Runs once: a finished build leaves build-web/deps/VERSIONS and is reused.
# Usage: web/deps.sh DEPS_DIR
set -euo pipefail
mkdir -p "$1"; deps="$(cd "$1" && pwd)"
jobs="${JOBS:-3}"
prefix="$deps/prefix"
[ -f "$deps/VERSIONS" ] && [ -f "$prefix/lib/libSDL2.a" ] && exit 0

mkdir -p "$deps/src" "$deps/build" "$prefix/include" "$prefix/lib/pkgconfig" "$deps/apt/lists/partial" "$deps/apt/sources.list.d"

# A deb-src list of our own, made from the system's Debian sources, so the system's apt setup is
# left as it is.
apt_opts=(-o "Dir::Etc::SourceList=$deps/apt/none.list" -o "Dir::Etc::SourceParts=$deps/apt/sources.list.d"
          -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache" -o "APT::Get::Only-Source=true")
mkdir -p "$deps/apt/cache/archives/partial"; : > "$deps/apt/none.list"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$deps/apt/sources.list.d/debian-src.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$deps/apt/sources.list.d/debian-src.list"
fi
echo "Fetching the Debian source packages (libsdl2, bullet, sqlite3) ..."
apt-get "${apt_opts[@]}" update -qq
(cd "$deps/src" && apt-get "${apt_opts[@]}" source -qq --download-only libsdl2 bullet sqlite3 >/dev/null)
for dsc in "$deps"/src/*.dsc; do
  name="$(basename "$dsc" .dsc)"
  [ -d "$deps/src/$name" ] || dpkg-source --no-check -x "$dsc" "$deps/src/$name" >/dev/null
done
sdl_src="$(ls -d "$deps"/src/libsdl2_*/ | head -1)"
bullet_src="$(ls -d "$deps"/src/bullet_*/ | head -1)"
sqlite_src="$(ls -d "$deps"/src/sqlite3_*/ | head -1)"

echo "Building SDL2 ..."
emcmake cmake -S "$sdl_src" -B "$deps/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >/dev/null
cmake --build "$deps/build/sdl2" -j "$jobs" >/dev/null
cmake --install "$deps/build/sdl2" >/dev/null

echo "Building Bullet ..."
emcmake cmake -S "$bullet_src" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON \
  -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_CXX_FLAGS="-fexceptions" >/dev/null
cmake --build "$deps/build/bullet" -j "$jobs" --target BulletSoftBody BulletDynamics BulletCollision LinearMath >/dev/null
cmake --install "$deps/build/bullet" >/dev/null 2>&1 || true
for lib in BulletSoftBody BulletDynamics BulletCollision LinearMath; do
  [ -f "$prefix/lib/lib$lib.a" ] || cp "$(find "$deps/build/bullet" -name "lib$lib.a" | head -1)" "$prefix/lib/"
done
(cd "$bullet_src/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
cat > "$prefix/lib/pkgconfig/bullet.pc" <<EOF
prefix=$prefix
Name: bullet
Description: Bullet physics (emscripten build)
Version: web
Cflags: -I\${prefix}/include/bullet
Libs: -L\${prefix}/lib -lBulletSoftBody -lBulletDynamics -lBulletCollision -lLinearMath
EOF

echo "Building SQLite ..."
if [ ! -f "$deps/build/sqlite3/sqlite3.c" ]; then
  mkdir -p "$deps/build/sqlite3"
  (cd "$deps/build/sqlite3" && "$sqlite_src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
fi
# The page has one thread and no shared memory: no mutexes, no WAL (the store uses a rollback journal there).
emcc -O2 -c "$deps/build/sqlite3/sqlite3.c" -o "$deps/build/sqlite3/sqlite3.o" \
  -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0
emar rcs "$prefix/lib/libsqlite3.a" "$deps/build/sqlite3/sqlite3.o"
cp "$deps/build/sqlite3/sqlite3.h" "$deps/build/sqlite3/sqlite3ext.h" "$prefix/include/"

echo "Copying the header-only libraries ..."
cp -r /usr/include/glm "$prefix/include/"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/include/stb "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

{
  echo "# Third-party sources of the web build (Debian source packages)"
  for dsc in "$deps"/src/*.dsc; do
    awk '/^Source:/{s=$2} /^Version:/{v=$2} END{print s" "v}' "$dsc"
  done
  echo "glm $(dpkg-query -W -f='${Version}' libglm-dev) (headers)"
  echo "nlohmann-json $(dpkg-query -W -f='${Version}' nlohmann-json3-dev) (headers)"
  echo "stb $(dpkg-query -W -f='${Version}' libstb-dev) (headers)"
  echo "emscripten $(dpkg-query -W -f='${Version}' emscripten)"
} > "$deps/VERSIONS"
cat "$deps/VERSIONS"
