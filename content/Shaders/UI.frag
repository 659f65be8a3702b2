// Texture times vertex colour times colour, straight alpha. _TextureSampleAdd lifts alpha-only
// textures (fonts) to white: set it to (1, 1, 1, 0). Fragments under _AlphaClip are dropped, so a
// mask marks the stencil only where its sprite shows. By default it drops only what would change
// no pixel (alpha under half of 1/255): a sprite's fully transparent texels are not drawn.
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _TextureSampleAdd;
uniform float _AlphaClip;
out vec4 o_color;

void main() {
  vec4 t = clamp(texture(_MainTex, v_uv) + _TextureSampleAdd, 0.0, 1.0);
  o_color = t * v_color * _Color;
  if (o_color.a < _AlphaClip) discard;
}
