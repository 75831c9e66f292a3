# A perfect fifth up (3:2), for any sound: two taps sweep through a 10.7 ms window of the input,
# each faded in and out, at a step of -8192/16384 sample per sample, so the pitch rises by
# 1 - (-8192 / 16384) = 1.5. Other intervals: -16384 is an octave up, -4096 a major third up (5:4),
# 4096 a fourth down (3:4) and 8192 an octave down.
#
#   spcpp --in guitar.wav --out guitar-fifth-up.wav examples/pitch_shift.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
out = ZQ_Buffer -t out
fifth = ZQ_Effect_Shift -i $in -o $out -s -8192
ZQ_Soundpipe $pipe -e
