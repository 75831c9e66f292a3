# An envelope follower driving a gain, an expander: the input's level, followed quickly as it rises
# and slowly as it falls, sets the gain of the input itself, so quiet passages and the hiss between
# notes sink while loud ones stay as they were.
#   spcpp --in speech.wav --out speech-expanded.wav examples/envelope-gain.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
level = ZQ_Buffer
gain = ZQ_Buffer
out = ZQ_Buffer -t out
ZQ_Effect_Ampdet -i $in -o $level -f1 40 -f2 4
# The envelope reaches 2^30 at full scale; as a factor with 24 fraction bits it must be 2^24 there,
# so it is scaled by 1/64 (a factor v multiplies by v × 128/127).
ZQ_Effect_Koef -i $level -o $gain -oper mul -k 0.015502929
# At full scale the gain is 1.0; at a tenth of it, 0.1.
ZQ_Effect_Oper -i1 $in -i2 $gain -o $out -oper mul
ZQ_Soundpipe $pipe -e
