/* A JACK client with two outputs playing pink noise at about -12 dBFS RMS, for measuring a plug-in
 * host under load. SIGUSR1 silences it (the outputs then carry exact zeros), SIGUSR2 brings the
 * noise back, SIGINT or SIGTERM ends it. It declares the few libjack calls it needs itself, so it
 * builds with no more than gcc and the JACK runtime library:
 *     gcc -O2 -o pink-noise PinkNoiseClient.c -l:libjack.so.0
 */
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;
typedef uint32_t jack_nframes_t;

extern jack_client_t* jack_client_open (const char* name, int options, int* status, ...);
extern int jack_set_process_callback (jack_client_t*, int (*) (jack_nframes_t, void*), void*);
extern jack_port_t* jack_port_register (jack_client_t*, const char* name, const char* type,
                                        unsigned long flags, unsigned long bufferSize);
extern void* jack_port_get_buffer (jack_port_t*, jack_nframes_t);
extern int jack_activate (jack_client_t*);
extern int jack_client_close (jack_client_t*);

enum { jackNoStartServer = 0x01, jackPortIsOutput = 0x2 };

static jack_port_t* outputs[2];
static volatile sig_atomic_t silent = 0, running = 1;
static uint32_t seed = 22222;
static float b0, b1, b2, b3, b4, b5, b6;

static float white (void)
{
    seed = seed * 1664525u + 1013904223u;
    return (float) (int32_t) seed * (1.0f / 2147483648.0f);
}

/* Paul Kellet's refined pink filter: within 0.05 dB of -3 dB/octave above 9 Hz at 44.1 kHz. */
static float pink (void)
{
    const float w = white();
    b0 = 0.99886f * b0 + w * 0.0555179f;
    b1 = 0.99332f * b1 + w * 0.0750759f;
    b2 = 0.96900f * b2 + w * 0.1538520f;
    b3 = 0.86650f * b3 + w * 0.3104856f;
    b4 = 0.55000f * b4 + w * 0.5329522f;
    b5 = -0.7616f * b5 - w * 0.0168980f;
    const float p = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
    b6 = w * 0.115926f;
    return p * 0.11f * 0.25f;
}

static int process (jack_nframes_t frames, void* unused)
{
    (void) unused;
    float* left = (float*) jack_port_get_buffer (outputs[0], frames);
    float* right = (float*) jack_port_get_buffer (outputs[1], frames);
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        left[i] = silent ? 0.0f : pink();
        right[i] = silent ? 0.0f : pink();
    }
    return 0;
}

static void onSignal (int sig)
{
    if (sig == SIGUSR1)
        silent = 1;
    else if (sig == SIGUSR2)
        silent = 0;
    else
        running = 0;
}

int main (int argc, char** argv)
{
    jack_client_t* client = jack_client_open (argc > 1 ? argv[1] : "pinknoise", jackNoStartServer, NULL);
    if (client == NULL)
    {
        fprintf (stderr, "no JACK server\n");
        return 1;
    }

    outputs[0] = jack_port_register (client, "out_1", "32 bit float mono audio", jackPortIsOutput, 0);
    outputs[1] = jack_port_register (client, "out_2", "32 bit float mono audio", jackPortIsOutput, 0);
    signal (SIGUSR1, onSignal);
    signal (SIGUSR2, onSignal);
    signal (SIGINT, onSignal);
    signal (SIGTERM, onSignal);

    if (outputs[0] == NULL || outputs[1] == NULL || jack_set_process_callback (client, process, NULL) != 0
        || jack_activate (client) != 0)
    {
        fprintf (stderr, "could not start the client\n");
        return 1;
    }

    while (running)
        pause();

    jack_client_close (client);
    return 0;
}
