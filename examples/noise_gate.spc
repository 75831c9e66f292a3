# A spectral noise gate: it learns the noise from the first second of the input, which must hold the
# noise alone, and then takes that noise out of the voice that follows. Made for 48 kHz input:
#   spcpp --in noisy-voice.wav --out cleaned.wav examples/noise_gate.spc
# Blocks of 1024 samples, each gated as one spectrum of 1024 points.
pipe = ZQ_Soundpipe -bl 1024 -b
in = ZQ_Buffer -t in

# The noise alone: the first second of the input (an envelope that holds 1 for a second, then is 0),
# kept going round a delay line as long as it is (48001 samples) from then on.
envelope = ZQ_Buffer
half = ZQ_Buffer
first = ZQ_Buffer
noise = ZQ_Buffer
ZQ_Gener_Exp -o $envelope -beg 1.0 -time 0
# The envelope is 2^25, a factor of 2 with 24 fraction bits; a half of it lets the input through as it is.
ZQ_Effect_Koef -i $envelope -o $half -oper mul -k 0.49609375
ZQ_Effect_Oper -i1 $in -i2 $half -o $first -oper mul
ZQ_Effect_Copy -i $first -o $noise
ZQ_Effect_Deline -i $first -mode add -g -go $noise -ga 1.0 -gf 1.0 -d -dt 1.0 -da 1.0

# A gate that learns all the time, from the noise alone: its profile is the noise's spectrum.
noiseTransform = ZQ_Fourier_Transform -i $noise -s 9
noiseSpectrum = ZQ_Fourier_Transform $noiseTransform -w
learner = ZQ_Fourier_Noisegate -i $noiseSpectrum -s $noise -a 1
learnt = ZQ_Fourier_Noisegate $learner -w

# The gate over the input, which learns nothing itself: it takes the learner's profile every block.
inTransform = ZQ_Fourier_Transform -i $in -s 9
inSpectrum = ZQ_Fourier_Transform $inTransform -w
gate = ZQ_Fourier_Noisegate -i $inSpectrum -s $in
profile = ZQ_Fourier_Noisegate $gate -w
ZQ_Effect_Copy -i $learnt -o $profile -before $gate

# The two gated spectra, with the last block's filter and this one's, blended half and half.
gated1 = ZQ_Fourier_Noisegate $gate -o1
gated2 = ZQ_Fourier_Noisegate $gate -o2
blend = ZQ_Buffer -l 2048
ZQ_Effect_Copy -i $gated1 -o $blend
ZQ_Effect_Copy -i $gated2 -o $blend -mode add
ZQ_Effect_Koef -i $blend -o $blend -oper mul -k 0.49609375

# Back to samples. Both directions of the transform turn the same way, so one round gives the block
# with its samples in reverse order; a second round puts them back.
back = ZQ_Fourier_Transform -i $blend -d backward -s 9
backSpectrum = ZQ_Fourier_Transform $back -w
reversed = ZQ_Buffer
ZQ_Effect_Copy -i $backSpectrum -o $reversed -is 2
again = ZQ_Fourier_Transform -i $reversed -s 9
againSpectrum = ZQ_Fourier_Transform $again -w
forth = ZQ_Fourier_Transform -i $againSpectrum -d backward -s 9
forthSpectrum = ZQ_Fourier_Transform $forth -w
out = ZQ_Buffer -t out
ZQ_Effect_Copy -i $forthSpectrum -o $out -is 2
ZQ_Soundpipe $pipe -e
