/*
 * Writes small shader, material and image files to a temporary folder, loads them through the
 * engine's resources or straight through the static loaders, and checks the values or error text
 * that come back. A shader supplies the params, queue and state that a material starts from, so
 * the tests that load either begin with WriteShader. The image tests make their input with
 * stb_image_write, whose function bodies this macro brings in: it has to come before the include,
 * and in just one source file of a program.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/content/tests/fixtures.h"
#include "engine/core/qoi.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "fixture.h"

namespace engine::testing {
namespace {

// The second pass sets only cull, so its blend has to come from the shader's state. _Offset gives
// two of its four components to show how the rest are filled.
const char* kShader = R"({
  "name": "Test/Tinted",
  "queue": "Transparent+5",
  "tags": {"RenderType": "Transparent"},
  "state": {"blend": "Alpha", "depthWrite": false},
  "params": {"_Color": {"type": "Color", "default": "#ff0000"},
             "_Glow": {"type": "Float", "default": 0.25},
             "_Offset": {"type": "Vector", "default": [1, 2]},
             "_MainTex": {"type": "Texture", "default": "black"}},
  "passes": [{"name": "Base", "vertex": "T.vert", "fragment": "T.frag"},
             {"name": "Outline", "vertex": "T.vert", "fragment": "T.frag", "state": {"cull": "Front"}}]
})";

// Both stages include Inc.glsl, which includes itself, so an expander that kept no note of what it
// had taken in would never finish.
void WriteShader(TempDir& dir) {
  dir.Write("Shaders/Tinted.shader.json", kShader);
  dir.Write("Shaders/T.vert", "#include \"Inc.glsl\"\nin vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n");
  dir.Write("Shaders/T.frag", "#include \"Inc.glsl\"\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n");
  dir.Write("Shaders/Inc.glsl", "#include \"Inc.glsl\"\nuniform float u_shared;\n");
}

TEST(ShaderFile, ParsesPassesParamsQueueAndIncludes) {
  TempDir dir;
  WriteShader(dir);
  RenderEngine r(720, 1280, {dir.path()});
  auto shader = r.resources().Load<Shader>("Shaders/Tinted");
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->name, "Test/Tinted");
  EXPECT_EQ(shader->queue, RenderQueue::Transparent + 5);
  EXPECT_EQ(shader->Tag("RenderType"), "Transparent");
  ASSERT_EQ(shader->passes.size(), 2u);
  EXPECT_EQ(shader->FindPass("Outline"), 1);
  EXPECT_FALSE(shader->passes[0].hasState);
  ASSERT_TRUE(shader->passes[1].hasState);
  // A pass's state starts from the shader's.
  EXPECT_EQ(shader->passes[1].state.cull, CullMode::Front);
  EXPECT_EQ(shader->passes[1].state.blend, BlendMode::Alpha);
  // The include is expanded once, even though it includes itself.
  const std::string& vs = shader->passes[0].vertexSource;
  EXPECT_NE(vs.find("uniform float u_shared;"), std::string::npos);
  EXPECT_EQ(vs.find("#include"), std::string::npos);
  // The same place found from the front and from the back means the name occurs exactly once.
  EXPECT_EQ(vs.find("u_shared"), vs.rfind("u_shared"));
  EXPECT_EQ(shader->FindParam("_Glow")->defaultValue.x, 0.25f);
}

// The good sources from WriteShader lie beside each bad file, so T.vert and T.frag exist and the
// fault is the one in the JSON. Load must give no shader and an error that contains the reason.
TEST(ShaderFile, BadFilesGiveTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"passes": [{"vertex": "Missing.vert", "fragment": "T.frag"}]})", "missing source \"Missing.vert\""},
      {R"({"passes": []})", "\"passes\" must be a non-empty list"},
      {R"({"queue": "Soon", "passes": [{"vertex": "T.vert", "fragment": "T.frag"}]})", "\"queue\""},
      {R"({"colour": 1, "passes": [{"vertex": "T.vert", "fragment": "T.frag"}]})", "unknown key \"colour\""},
      {R"({"state": {"blend": "Glow"}, "passes": [{"vertex": "T.vert", "fragment": "T.frag"}]})", "\"blend\" must be one of"},
      {R"({"params": {"_X": {"type": "Float", "default": "big"}}, "passes": [{"vertex": "T.vert", "fragment": "T.frag"}]})",
       "bad default"},
      {R"({"passes": [{"vertex": "../T.vert", "fragment": "T.frag"}]})", "beside the shader"},
      {R"({"passes": [{"vertex": "T.vert", "fragment": "T.frag", "state": {"stencil": {"ref": 300}}}]})", "0..255"},
      {"{ not json", "not valid JSON"},
      {R"({"passes": [{"name": 5, "vertex": "T.vert", "fragment": "T.frag"}]})", "pass 0: \"name\" must be text"},
  };
  for (auto& c : cases) {
    TempDir dir;
    WriteShader(dir);
    dir.Write("Shaders/Bad.shader.json", c.json);
    std::string error;
    auto s = Shader::Load((dir.path() / "Shaders/Bad.shader.json").string(), error);
    EXPECT_FALSE(s) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
}

// Parses a state, saves it and parses it again; comparing whole states also covers the fields the
// text left out. The stencil block has no switch of its own: its presence turns the stencil on.
TEST(RenderStateText, StencilReadsAndWritesBack) {
  RenderState s;
  std::string error;
  auto j = nlohmann::json::parse(R"({"cull": "Off", "stencil": {"ref": 1, "compare": "Equal", "pass": "Replace", "readMask": 3}})");
  ASSERT_TRUE(ParseRenderState(j, s, error)) << error;
  EXPECT_TRUE(s.stencil);
  EXPECT_EQ(s.stencilRef, 1);
  EXPECT_EQ(s.stencilCompare, CompareFunction::Equal);
  EXPECT_EQ(s.stencilPass, StencilOp::Replace);
  EXPECT_EQ(s.stencilReadMask, 3);
  RenderState back;
  ASSERT_TRUE(ParseRenderState(SaveRenderState(s), back, error)) << error;
  EXPECT_EQ(back, s);
}

// One material is taken in order through shader defaults, set values, a copy and two shader
// changes, so later checks rest on what earlier lines set.
TEST(MaterialParams, SetValuesWinOverShaderDefaults) {
  TempDir dir;
  WriteShader(dir);
  RenderEngine r(720, 1280, {dir.path()});
  Material m(r.resources().Load<Shader>("Shaders/Tinted"));
  EXPECT_EQ(m.color(), Color(1, 0, 0, 1));      // shader default
  EXPECT_EQ(m.GetFloat("_Glow"), 0.25f);
  // The default [1, 2] fills x and y; the missing z and w become 0.
  EXPECT_EQ(m.GetVector("_Offset"), Vec4(1, 2, 0, 0));
  // An undeclared param reads as 0 instead of failing; HasProperty tells it from a declared one
  // whose value is 0.
  EXPECT_EQ(m.GetFloat("_Nothing"), 0);
  EXPECT_FALSE(m.HasProperty("_Nothing"));
  EXPECT_TRUE(m.HasProperty("_Glow"));
  EXPECT_EQ(m.renderQueue(), RenderQueue::Transparent + 5);
  EXPECT_EQ(m.state().blend, BlendMode::Alpha);
  uint64_t v = m.version();
  m.SetColor(Color(0, 0, 1, 0.5f));
  m.SetFloat("_Glow", 2);
  m.SetFloat("_Extra", 7);  // not declared: kept as set
  EXPECT_GT(m.version(), v);
  EXPECT_EQ(m.color(), Color(0, 0, 1, 0.5f));
  EXPECT_EQ(m.GetFloat("_Glow"), 2);
  EXPECT_EQ(m.GetFloat("_Extra"), 7);
  m.SetMainTextureScale({2, 3});
  m.SetMainTextureOffset({0.5f, 0});
  // One vector holds both: scale in x and y, offset in z and w.
  EXPECT_EQ(m.GetVector("_MainTex_ST"), Vec4(2, 3, 0.5f, 0));
  // A copy is independent.
  Material copy(m);
  copy.SetFloat("_Glow", 9);
  EXPECT_EQ(m.GetFloat("_Glow"), 2);
  EXPECT_EQ(copy.GetFloat("_Glow"), 9);
  // Own state and queue survive a shader change.
  m.mutableState().cull = CullMode::Off;
  // By now the material has a state of its own but has never set a queue, so cull stays Off while
  // the queue moves from the shader's Transparent+5 to Geometry.
  m.SetShader(r.render().GetShader(BuiltinShader::FlatLit));
  EXPECT_EQ(m.state().cull, CullMode::Off);
  EXPECT_EQ(m.renderQueue(), RenderQueue::Geometry) << "the queue was the shader's, so it follows";
  // A queue set on the material stops following: 3333 outlasts the next shader change.
  m.SetRenderQueue(3333);
  m.SetShader(r.render().GetShader(BuiltinShader::Unlit));
  EXPECT_EQ(m.renderQueue(), 3333);
}

// The type the shader declares decides how a JSON value is read: [0, 1, 0] becomes a colour with
// alpha 1, four numbers a vector, and a string for _MainTex the path of a texture to load.
TEST(MaterialFile, ParamsAreTypedByTheShader) {
  TempDir dir;
  WriteShader(dir);
  dir.Write("Textures/Dot.rendertexture.json", R"({"width": 8, "height": 4, "depth": 0})");
  dir.Write("Materials/Glass.material.json", R"({
    "shader": "Shaders/Tinted", "queue": 3100,
    "state": {"stencil": {"ref": 2, "compare": "NotEqual"}},
    "params": {"_Color": [0, 1, 0], "_Glow": 1.5, "_Offset": [4, 5, 6, 7], "_MainTex": "Textures/Dot"}})");
  RenderEngine r(720, 1280, {dir.path()});
  auto m = r.resources().Load<Material>("Materials/Glass");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(m->GetFloat("_Glow"), 1.5f);
  EXPECT_EQ(m->GetVector("_Offset"), Vec4(4, 5, 6, 7));
  EXPECT_EQ(m->renderQueue(), 3100);
  // The file's state is laid over the shader's: it turns the stencil on, while the blend checked
  // below is still the shader's.
  EXPECT_TRUE(m->state().stencil);
  EXPECT_EQ(m->state().stencilCompare, CompareFunction::NotEqual);
  EXPECT_EQ(m->state().blend, BlendMode::Alpha);  // from the shader
  ASSERT_TRUE(m->mainTexture());
  EXPECT_TRUE(m->mainTexture()->isRenderTexture());
  // The camera side gets the very same render texture.
  auto rt = r.resources().Load<RenderTexture>("Textures/Dot");
  EXPECT_EQ(rt.get(), m->mainTexture().get());
  EXPECT_EQ(rt->width(), 8);
}

// Parses the text directly, with no material file; the engine is there for its resources, which
// resolve the shader and texture names.
TEST(MaterialFile, MistakesAreReportedWithTheParam) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"shader": "Shaders/Nope"})", "missing shader \"Shaders/Nope\""},
      {R"({"shader": "Shaders/Tinted", "params": {"_Color": 3}})", "param \"_Color\": expected a colour"},
      {R"({"shader": "Shaders/Tinted", "params": {"_Glow": "high"}})", "param \"_Glow\": expected a number"},
      {R"({"shader": "Shaders/Tinted", "params": {"_MainTex": "Textures/Gone"}})", "missing texture \"Textures/Gone\""},
      {R"({"shader": "Shaders/Tinted", "colour": "#fff"})", "unknown key \"colour\""},
  };
  for (auto& c : cases) {
    TempDir dir;
    WriteShader(dir);
    RenderEngine r(720, 1280, {dir.path()});
    std::string error;
    auto m = Material::Parse(c.json, r.resources(), error);
    EXPECT_FALSE(m) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
}

// One byte a pixel makes 3 * 2 = 6 bytes, with pixel (x, y) at y * 3 + x, so (1, 0) is byte 1. The
// fill's alpha is stored as 0.2 * 255 = 51 and its grey is dropped.
TEST(Texture, Alpha8KeepsOneByteAPixelAndReadsAsWhite) {
  Texture t(3, 2, Color(0.5f, 0.5f, 0.5f, 0.2f), TextureFormat::Alpha8);
  EXPECT_EQ(t.pixels().size(), 6u);
  EXPECT_EQ(t.bytesPerPixel(), 1);
  EXPECT_EQ(t.GetPixel(2, 1), Color(1, 1, 1, 51 / 255.0f)) << "the fill keeps only its alpha";
  t.SetPixel(1, 0, Color(0, 0, 0, 1));
  EXPECT_EQ(t.pixels()[1], 255);
  EXPECT_EQ(t.GetPixel(1, 0), Color(1, 1, 1, 1));
  // Whole RGBA pixels make it an RGBA image again.
  t.SetPixels(1, 1, {10, 20, 30, 40});
  // SetPixels takes four bytes a pixel and replaces size and format together, so the 3 by 2 alpha
  // image becomes 1 by 1 RGBA.
  EXPECT_EQ(t.format(), TextureFormat::Rgba8);
  EXPECT_EQ(t.GetPixel(0, 0), Color(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f));
}

TEST(TextureFile, PngLoadsBottomRowFirstWithImportSettings) {
  TempDir dir;
  // stbi_write_png creates the file but no folders, so this one has to exist first.
  std::filesystem::create_directories(dir.path() / "Textures");
  // Rows top first as PNG stores them: red above blue.
  const uint8_t rows[] = {255, 0, 0, 255, 0, 0, 255, 128};
  ASSERT_TRUE(stbi_write_png((dir.path() / "Textures/Pair.png").string().c_str(), 1, 2, 4, rows, 4));
  dir.Write("Textures/Pair.texture.json", R"({"filter": "Point", "wrap": "Repeat"})");
  dir.Write("Textures/Broken.png", "not a png");
  RenderEngine r(720, 1280, {dir.path()});
  auto t = r.resources().Load<Texture>("Textures/Pair");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 1);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 1, 128 / 255.0f));  // y up: the bottom row
  EXPECT_EQ(t->GetPixel(0, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(t->filter, FilterMode::Point);
  EXPECT_EQ(t->wrap, WrapMode::Repeat);
  uint64_t v = t->version();
  t->SetPixel(0, 0, Color(0, 1, 0, 1));
  t->Apply();
  EXPECT_GT(t->version(), v);
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 1, 0, 1));

  // A failed Load gives the caller just an empty pointer, so the reason is looked for in the log.
  LogCapture log;
  EXPECT_FALSE(r.resources().Load<Texture>("Textures/Broken"));
  EXPECT_TRUE(log.Contains("Broken.png")) << "the error names the file";
  EXPECT_TRUE(log.Contains("not a readable image"));
}

// The shipped atlas pages: the quick format in a zlib stream, read bottom row first like a PNG.
TEST(TextureFile, DeflatedQuickFormatLoadsAndADamagedStreamSaysWhy) {
  // Makes one good stream, then spoils it in two ways: cut in half, and never deflated. Both must
  // fail with a message instead of giving part of a picture.
  TempDir dir;
  const uint8_t rows[] = {255, 0, 0, 255, 0, 0, 255, 128};  // red above blue
  std::vector<uint8_t> quick = qoi::Encode(rows, 1, 2);
  int size = 0;
  unsigned char* packed = stbi_zlib_compress(quick.data(), int(quick.size()), &size, 8);
  ASSERT_TRUE(packed);
  // Compressed data can hold zero bytes, so the string is built with an explicit length. It is a
  // copy, which lets the buffer, owned by the caller, be freed on the next line.
  const std::string stream(reinterpret_cast<const char*>(packed), size_t(size));
  STBIW_FREE(packed);
  dir.Write("Pair.qoiz", stream);
  dir.Write("Cut.qoiz", stream.substr(0, stream.size() / 2));
  dir.Write("Plain.qoiz", std::string(quick.begin(), quick.end()));  // not deflated

  std::string error;
  auto t = Texture::LoadImage((dir.path() / "Pair.qoiz").string(), error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width(), 1);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 1, 128 / 255.0f));
  EXPECT_EQ(t->GetPixel(0, 1), Color(1, 0, 0, 1));
  for (const char* bad : {"Cut.qoiz", "Plain.qoiz"}) {
    // The string is reused between loads; clearing it makes sure that a match comes from this
    // file.
    error.clear();
    EXPECT_FALSE(Texture::LoadImage((dir.path() / bad).string(), error)) << bad;
    EXPECT_NE(error.find("not a readable image"), std::string::npos) << bad << ": " << error;
  }
}

}  // namespace
}  // namespace engine::testing
