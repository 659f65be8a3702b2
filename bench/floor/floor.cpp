// The floor the game's figures are measured against: a bare SDL2 + OpenGL 3.3 window of the
// same size that only clears and swaps. Prints the time from start to the first frame on screen
// and the mean time of a frame, one figure a line:
//   lockup_floor [--size WxH] [--frames N] [--layers L]
//   startup_ms 112.4
//   frame_ms 1.61
// With --layers L the frame also fills L screens' worth of samples (the fill-matched floor): L
// full-screen layers of one colour blended over each other, the last one cut to the part of the
// screen left over (2.4: two whole layers and the bottom 40 % of the screen).
#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// A full-screen quad (a strip of four corners made from the vertex index) in one translucent colour.
GLuint LayerProgram() {
  const char* vertex =
      "#version 330 core\n"
      "void main() {\n"
      "  vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
      "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
      "}\n";
  const char* fragment =
      "#version 330 core\n"
      "out vec4 o_color;\n"
      "void main() { o_color = vec4(0.9, 0.6, 0.3, 0.25); }\n";
  GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "lockup_floor: the layer program does not link\n");
    std::exit(1);
  }
  return program;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  int width = 720, height = 1280, frames = 300;
  double layers = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    else if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--layers") == 0) layers = std::max(0.0, std::atof(argv[i + 1]));
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lockup_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "lockup_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  const GLuint layer = layers > 0 ? LayerProgram() : 0;
  GLuint vao = 0;
  if (layer) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(layer);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  auto frame = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (layer) {
      const int whole = int(layers);
      for (int i = 0; i < whole; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      const int rows = int(std::lround((layers - whole) * height));
      if (rows > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, rows);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_SCISSOR_TEST);
      }
    }
    SDL_GL_SwapWindow(window);
    glFinish();
  };
  frame();
  const auto first = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  const auto end = std::chrono::steady_clock::now();
  std::printf("startup_ms %.2f\n", std::chrono::duration<double, std::milli>(first - start).count());
  std::printf("frame_ms %.3f\n", std::chrono::duration<double, std::milli>(end - first).count() / std::max(frames, 1));
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
