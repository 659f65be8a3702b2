// Lines and trails: vertex colour times colour times texture.
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 o_color;

void main() { o_color = texture(_MainTex, v_uv) * v_color * _Color; }
