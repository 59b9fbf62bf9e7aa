/* Echo: every byte USART1 receives goes straight back out, through the
 * generated polled driver and nothing else. */

void USART1_Init(void);
void USART1_SendData(unsigned char data);
unsigned char USART1_ReceiveData(void);

int main(void) {
    USART1_Init();
    for (;;)
        USART1_SendData(USART1_ReceiveData());
}
