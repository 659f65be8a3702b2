// Texture times colour, no lighting.
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 o_color;

void main() { o_color = texture(_MainTex, v_uv) * _Color; }
