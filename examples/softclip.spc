# A soft clipper: the input is driven four times louder into a clipper whose knee rounds off the peaks
# instead of cutting them, a warm overdrive. Its bias stays put (no -k): a bias that followed the
# clipped part would leave an offset behind once the input falls silent.
#   spcpp --in bass.wav --out bass-driven.wav examples/softclip.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
hot = ZQ_Buffer
out = ZQ_Buffer -t out
# A factor v multiplies by v × 128/127, so 3.96875 is a gain of exactly 4.
ZQ_Effect_Koef -i $in -o $hot -oper mul -k 3.96875
# Clipping sets in at a quarter of full scale on its input, which the gain above turns into full
# scale at the file's input.
ZQ_Effect_Dist -i $hot -o $out -d 0.25 -s 0.5
ZQ_Soundpipe $pipe -e
